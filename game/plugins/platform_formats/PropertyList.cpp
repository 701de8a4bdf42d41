/*
 * Reads XML property lists into managed dictionaries, lists and boxed values, and writes them
 * back. A load runs the bytes through libxml2 and walks the resulting tree recursively, and a
 * fault found in a value is thrown up to ReadDocument, which logs it and gives none. A save first
 * checks and builds the whole document in memory, then writes it beside the target file and
 * renames it into place. Lookups and insertions take key paths split at "/" and work on the one
 * dictionary held in m_Values, which a successful parse replaces as a whole.
 */
#include "game/plugins/platform_formats/PropertyList.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include "managed/engine/core/Debug.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Convert.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/Exception.h"

namespace game
{
namespace
{
using Dictionary = PropertyList::Dictionary;
using List = PropertyList::List;

void LogError(const std::string& message)
{
    TavroEngine::Debug::LogError(System::String::New("PropertyList: " + message));
}

void LogWarning(const std::string& message)
{
    TavroEngine::Debug::LogWarning(System::String::New("PropertyList: " + message));
}

// libxml2 sets up its global tables once, before any thread parses.
void StartXml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// libxml2 keeps names as unsigned UTF-8 bytes, hence the cast. The pointer belongs to the document
// and dies with xmlFreeDoc.
const char* Name(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

// A fault of the document: reading stops, and the load gives none.
struct Unreadable
{
    std::string message;
    int line;
};

// Throwing lets a fault deep inside nested values leave the whole recursion at once, and
// [[noreturn]] lets ReadData end on this call without a return value. Without a node the line is
// given as 0.
[[noreturn]] void Fail(const xmlNode* node, std::string message)
{
    throw Unreadable{std::move(message), node != nullptr ? int(xmlGetLineNo(node)) : 0};
}

// The text of a value element. Only text and character data count: an
// element or an entity reference inside it is a fault rather than something
// to expand (comments are skipped).
std::string TextOf(const xmlNode* node)
{
    // libxml2 may split one text over several nodes, so the pieces are joined: "ab<![CDATA[c]]>"
    // reads as "abc", and "1<!-- x -->2" as "12".
    std::string text;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            text += reinterpret_cast<const char*>(child->content);
        else if (child->type != XML_COMMENT_NODE && child->type != XML_PI_NODE)
            Fail(node, std::string("<") + Name(node) + "> holds more than text");
    }
    return text;
}

// The result points into the argument, so the string must outlive it; callers keep it in a local.
// "\n 42 " gives "42", and a text of blanks alone gives an empty view.
std::string_view Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return std::string_view(text).substr(first, text.find_last_not_of(blanks) - first + 1);
}

// An optional sign, then the whole rest of the text as from_chars reads it.
template <typename T> bool ReadNumber(std::string_view text, T& value)
{
    // from_chars takes a leading '-' but no '+', so one plus is removed first; a second one, as in
    // "++5", is refused below.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    const char* end = text.data() + text.size();
    std::from_chars_result read{};
    if constexpr (std::is_floating_point_v<T>)
        read = std::from_chars(text.data(), end, value, std::chars_format::general);
    else
        read = std::from_chars(text.data(), end, value);
    // Both tests are needed: "12abc" reads without an error but stops before the end, while a
    // number too large for T stops at the end with an out-of-range error.
    return read.ec == std::errc() && read.ptr == end;
}

// The box is the narrowest of two widths, so callers must be ready for either: 5 gives a boxed
// int32_t, 3000000000 a boxed int64_t. The width a value had when it was saved is not kept.
pravik::Object* ReadInteger(const xmlNode* node)
{
    const std::string text = TextOf(node);
    int64_t value = 0;
    if (!ReadNumber(Trimmed(text), value))
        Fail(node, "\"" + text + "\" is no integer of 64 bits");
    if (value >= INT32_MIN && value <= INT32_MAX)
        return pravik::Box(int32_t(value));
    return pravik::Box(value);
}

// A real always comes back as a boxed float, also when it was saved from a double, so code that
// unboxes it must expect float.
pravik::Object* ReadReal(const xmlNode* node)
{
    const std::string text = TextOf(node);
    float value = 0;
    if (!ReadNumber(Trimmed(text), value))
        Fail(node, "\"" + text + "\" is no real number");
    return pravik::Box(value);
}

// "2016-05-01T13:45:00Z", seconds optionally with a fraction.
pravik::Object* ReadDate(const xmlNode* node)
{
    const std::string text = TextOf(node);
    const std::string_view t = Trimmed(text);
    // Reads exactly width digits at a fixed position. A shorter number such as "5-" ends early and
    // fails the length test; the sign test is there because from_chars would accept "-5" as two
    // characters.
    auto field = [&](size_t at, size_t width, int32_t& value)
    {
        if (at + width > t.size())
            return false;
        const char* first = t.data() + at;
        auto [end, error] = std::from_chars(first, first + width, value);
        return error == std::errc() && end == first + width && first[0] != '-' && first[0] != '+';
    };
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test must come first, since the fixed positions after it are indexed unchecked.
    // The plain form has exactly 20 characters, the Z being number 19 counted from 0.
    bool ok = t.size() >= 20 && t[4] == '-' && t[7] == '-' && t[10] == 'T' && t[13] == ':' && t[16] == ':' &&
              t.back() == 'Z' && field(0, 4, year) && field(5, 2, month) && field(8, 2, day) &&
              field(11, 2, hour) && field(14, 2, minute) && field(17, 2, second);
    // A tick is 100 nanoseconds, so a second has 10,000,000 of them and seven digits are the
    // finest fraction that can be kept.
    int64_t fraction = 0; // in ticks
    if (ok && t.size() > 20)
    {
        // ".f" to ".fffffff" before the Z.
        const std::string_view digits = t.substr(20, t.size() - 21);
        ok = t[19] == '.' && !digits.empty() && digits.size() <= 7 &&
             digits.find_first_not_of("0123456789") == std::string_view::npos;
        // Missing digits count as zeros, which scales any length to ticks. For
        // "2016-05-01T13:45:00.5Z" the size is 22, digits is "5", and seven rounds give 5000000,
        // half a second.
        for (size_t i = 0; ok && i < 7; ++i)
            fraction = fraction * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    }
    // Month and year are tested before the day because DaysInMonth is given both; the short
    // circuit keeps it from being called with month 0 or 13. A leap second, written as 60, is
    // refused.
    ok = ok && t.size() >= 20 && (t.size() == 20 || t[19] == '.') && year >= 1 && month >= 1 && month <= 12 &&
         day >= 1 && day <= System::DateTime::DaysInMonth(year, month) && hour < 24 && minute < 60 &&
         second < 60;
    if (!ok)
        Fail(node, "\"" + text + "\" is no date of the form 2016-05-01T13:45:00Z");
    const System::DateTime date =
        System::DateTime::New(year, month, day, hour, minute, second, 0, System::DateTimeKind::Utc);
    // DateTime::New is given 0 milliseconds, so the fraction is added as ticks afterwards, and the
    // kind is stated again for the new value.
    return pravik::Box(System::DateTime::FromTicks(date.get_Ticks() + fraction, System::DateTimeKind::Utc));
}

pravik::Object* ReadData(const xmlNode* node)
{
    const std::string text = TextOf(node);
    try
    {
        return System::Convert::FromBase64String(System::String::New(text));
    }
    catch (const pravik::ManagedException& e)
    {
        // Only bad Base64 is a fault of the document. Any other managed exception goes on to the
        // caller unchanged, past the handler in ReadDocument.
        if (pravik::As<System::FormatException>(e.Get()) == nullptr)
            throw;
    }
    Fail(node, "the bytes of a <data> element are no Base64 text");
}

bool IsElement(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE;
}

// Declared ahead because containers and values read each other recursively, one level of calls for
// each level of nesting in the document.
pravik::Object* ReadValue(const xmlNode* node);

void ReadDictionary(const xmlNode* node, Dictionary* into)
{
    // Elements are paired by position: the first is held here as the key until the next one
    // arrives as its value. A null key therefore means that a key is expected next.
    const xmlNode* key = nullptr;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    {
        if (!IsElement(child))
            continue;
        if (key == nullptr)
        {
            key = child;
            continue;
        }
        // set_Item replaces, so a repeated key keeps its later value. A value of unknown kind is
        // still stored, as none, which keeps the following pairs in step.
        into->set_Item(System::String::New(TextOf(key)), ReadValue(child));
        key = nullptr;
    }
    // An odd number of elements leaves the last key waiting here. It is reported rather than
    // dropped, so a document that lost a value does not load as if complete.
    if (key != nullptr)
        Fail(key, "the key \"" + TextOf(key) + "\" has no value");
}

// An item of unknown kind is added as none, so the items after it keep their indexes.
void ReadArray(const xmlNode* node, List* into)
{
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        if (IsElement(child))
            into->Add(ReadValue(child));
}

// An element of no kind of the format reads as none.
pravik::Object* ReadValue(const xmlNode* node)
{
    // Names are compared exactly, case included. The truth values are told by the element's name
    // alone; their content is not looked at.
    const std::string_view name = Name(node);
    if (name == "true" || name == "false")
        return pravik::Box(name == "true");
    if (name == "integer")
        return ReadInteger(node);
    if (name == "real")
        return ReadReal(node);
    if (name == "string")
        return System::String::New(TextOf(node));
    if (name == "date")
        return ReadDate(node);
    if (name == "data")
        return ReadData(node);
    if (name == "dict")
    {
        auto* table = pravik::New<Dictionary>();
        ReadDictionary(node, table);
        return table;
    }
    if (name == "array")
    {
        auto* list = pravik::New<List>();
        ReadArray(node, list);
        return list;
    }
    return nullptr;
}

// The document's top dictionary, or none when the document does not read.
// Neither a document type nor an entity is ever fetched, and an entity is
// never expanded (its reference inside a value is a fault).
Dictionary* ReadDocument(const char* bytes, size_t size, const char* encoding)
{
    StartXml();
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr)
    {
        LogError("no parser could be made");
        return nullptr;
    }
    // XML_PARSE_NOENT is absent on purpose of the rule above: with it, references would be
    // replaced before TextOf could refuse them. NOERROR and NOWARNING keep libxml2 from printing
    // faults itself; they are taken from the context below.
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr document = xmlCtxtReadMemory(context, bytes, int(size), nullptr, encoding, options);
    if (document == nullptr)
    {
        // The error belongs to the context, so its text is copied before the context is freed.
        // libxml2 ends its messages with a newline, which is stripped for the log.
        const xmlError* error = xmlCtxtGetLastError(context);
        std::string why = error != nullptr && error->message != nullptr ? error->message : "unknown fault";
        while (!why.empty() && why.back() == '\n')
            why.pop_back();
        LogError("the document is not well formed (line " +
                 std::to_string(error != nullptr ? error->line : 0) + "): " + why);
        xmlFreeParserCtxt(context);
        return nullptr;
    }
    // The parsed tree does not depend on the context, which can go now; the tree itself must stay
    // until the values are read.
    xmlFreeParserCtxt(context);
    auto* values = pravik::New<Dictionary>();
    try
    {
        const xmlNode* root = xmlDocGetRootElement(document);
        // The root's own name is not checked. Its first child element is the top value and must be
        // a dictionary; a root without child elements loads as an empty dictionary, not as a
        // failure.
        const xmlNode* top = root != nullptr ? root->children : nullptr;
        while (top != nullptr && !IsElement(top))
            top = top->next;
        if (top != nullptr)
        {
            if (std::string_view(Name(top)) != "dict")
                Fail(top, std::string("the document holds <") + Name(top) + ">, not a dictionary");
            ReadDictionary(top, values);
        }
    }
    catch (const Unreadable& fault)
    {
        LogError(fault.message + " (line " + std::to_string(fault.line) + ")");
        // The dictionary may be half filled at this point. It is given up whole, so callers see
        // either every pair or none.
        values = nullptr;
    }
    xmlFreeDoc(document);
    return values;
}

// ---- writing -------------------------------------------------------------

// Text XML 1.0 cannot hold at all: the save is refused rather than written
// into a document that will not read back.
struct Unwritable
{
    std::string message;
};

// The bytes must be compared as unsigned: as signed char, the bytes of any non-ASCII character
// would be negative and count as control characters. Tab, newline and carriage return are the ones
// below 0x20 that XML allows.
bool HoldsOnlyXmlCharacters(const std::string& utf8)
{
    for (unsigned char c : utf8)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

// Builds one document in a memory buffer. An object serves a single Write, which frees the XML
// writer at its end; m_Skipped is to be read after that.
class DocumentWriter
{
public:
    DocumentWriter() : m_Buffer(xmlBufferCreate()), m_Writer(xmlNewTextWriterMemory(m_Buffer, 0))
    {
        xmlTextWriterSetIndent(m_Writer, 1);
        xmlTextWriterSetIndentString(m_Writer, BAD_CAST "\t");
    }
    ~DocumentWriter()
    {
        // Runs after a finished Write, when the writer is already gone, and also after an
        // Unwritable thrown halfway, when it is not. The writer goes before the buffer because
        // freeing it can still flush into the buffer.
        if (m_Writer != nullptr)
            xmlFreeTextWriter(m_Writer);
        xmlBufferFree(m_Buffer);
    }
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    std::string Write(Dictionary* values)
    {
        // The declaration and the document type on a line each, the top
        // dictionary at the left margin under the root, as the format's
        // files are laid out.
        xmlTextWriterSetIndent(m_Writer, 0);
        Check(xmlTextWriterStartDocument(m_Writer, "1.0", "UTF-8", nullptr));
        Check(xmlTextWriterWriteDTD(m_Writer, BAD_CAST "plist", BAD_CAST "-//Apple//DTD PLIST 1.0//EN",
                                    BAD_CAST "http://www.apple.com/DTDs/PropertyList-1.0.dtd", nullptr));
        // The root is written raw, so the XML writer does not know of it: it takes the top
        // dictionary for the outermost element and indents it by nothing. For the same reason
        // EndDocument cannot close the root, and its end tag is appended by hand below.
        Check(xmlTextWriterWriteRaw(m_Writer, BAD_CAST "\n<plist version=\"1.0\">\n"));
        xmlTextWriterSetIndent(m_Writer, 1);
        WriteDictionary(values);
        Check(xmlTextWriterEndDocument(m_Writer));
        // Freeing the writer flushes what it still holds, so the buffer is read only afterwards.
        // The null pointer keeps the destructor from freeing it twice.
        xmlFreeTextWriter(m_Writer);
        m_Writer = nullptr;
        return "\xEF\xBB\xBF" +
               std::string(reinterpret_cast<const char*>(xmlBufferContent(m_Buffer)),
                           size_t(xmlBufferLength(m_Buffer))) +
               "</plist>\n";
    }

    // Values of no kind of the format are left out; how many, for one warning.
    int m_Skipped = 0;

private:
    // libxml2's writer calls give a negative number on failure. Turning that into Unwritable stops
    // the save before a file is touched.
    void Check(int result)
    {
        if (result < 0)
            throw Unwritable{"the XML writer failed"};
    }
    void Element(const char* name, const std::string& text)
    {
        // This also refuses an embedded zero character, at which c_str() would otherwise cut the
        // text short. Keys pass through here as well, so one bad key refuses the whole save.
        // Markup characters such as & and < are escaped by the XML writer.
        if (!HoldsOnlyXmlCharacters(text))
            throw Unwritable{"a text holds a control character XML cannot hold"};
        Check(xmlTextWriterWriteElement(m_Writer, BAD_CAST name, BAD_CAST text.c_str()));
    }
    // Starting and ending an element with nothing between them gives the short form, such as
    // <true/>.
    void Empty(const char* name)
    {
        Check(xmlTextWriterStartElement(m_Writer, BAD_CAST name));
        Check(xmlTextWriterEndElement(m_Writer));
    }

    void WriteDictionary(Dictionary* table)
    {
        Check(xmlTextWriterStartElement(m_Writer, BAD_CAST "dict"));
        // A null table is written as an empty dictionary.
        if (table != nullptr)
            for (auto entry : *table)
            {
                // A key without a value would break the document's pairs.
                if (entry.value == nullptr || !Writable(entry.value))
                {
                    // A none value is left out silently; only a real value of an unsupported kind
                    // counts towards the warning. The test stands before the key is written, as a
                    // written key cannot be taken back.
                    m_Skipped += entry.value != nullptr ? 1 : 0;
                    continue;
                }
                Element("key", System::String::ToUtf8(entry.key));
                WriteValue(entry.value);
            }
        Check(xmlTextWriterEndElement(m_Writer));
    }
    // A template because lists and object arrays share no type here but iterate alike. Left-out
    // items close the gap: an array of "a", none and "b" is saved with two items, so "b" moves
    // from index 2 to 1.
    template <typename Items> void WriteItems(Items* items)
    {
        Check(xmlTextWriterStartElement(m_Writer, BAD_CAST "array"));
        for (pravik::Object* item : *items)
        {
            if (item == nullptr || !Writable(item))
            {
                m_Skipped += item != nullptr ? 1 : 0;
                continue;
            }
            WriteValue(item);
        }
        Check(xmlTextWriterEndElement(m_Writer));
    }

    // A nested PropertyList is written as a plain dictionary and so comes back as a Dictionary,
    // not as a PropertyList, after a load.
    static Dictionary* AsDictionary(pravik::Object* value)
    {
        if (auto* table = pravik::As<Dictionary>(value))
            return table;
        if (auto* list = pravik::As<PropertyList>(value))
            return list->get_Values();
        return nullptr;
    }

    // Must accept exactly the kinds WriteValue can write. If it let through one more, WriteValue
    // would return without output and leave a key without its value. The value must not be null,
    // since its class is asked for.
    static bool Writable(pravik::Object* value)
    {
        pravik::ClassInfo* k = value->GetClass();
        if (k->shape.kind == pravik::ClassKind::ValueType)
        {
            if (k == pravik::ClassOf<System::DateTime>())
                return true;
            switch (k->shape.elementType)
            {
            case pravik::kTypeBoolean:
            case pravik::kTypeI1:
            case pravik::kTypeU1:
            case pravik::kTypeI2:
            case pravik::kTypeU2:
            case pravik::kTypeI4:
            case pravik::kTypeU4:
            case pravik::kTypeI8:
            case pravik::kTypeR4:
            case pravik::kTypeR8:
                return true;
            default:
                return false;
            }
        }
        return pravik::As<System::String>(value) != nullptr ||
               pravik::As<pravik::Array<uint8_t>>(value) != nullptr || AsDictionary(value) != nullptr ||
               pravik::As<List>(value) != nullptr ||
               pravik::As<pravik::Array<pravik::Object*>>(value) != nullptr;
    }

    void WriteValue(pravik::Object* value)
    {
        pravik::ClassInfo* k = value->GetClass();
        if (k->shape.kind == pravik::ClassKind::ValueType)
        {
            const void* raw = pravik::UnboxAddress(value);
            if (k == pravik::ClassOf<System::DateTime>())
            {
                System::DateTime date = *static_cast<const System::DateTime*>(raw);
                // The text always ends in Z, so local times are converted first; a date of any
                // other kind is written with the hours it has. Only whole seconds are written.
                if (date.get_Kind() == System::DateTimeKind::Local)
                    date = date.ToUniversalTime();
                char text[32];
                std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.get_Year(),
                              date.get_Month(), date.get_Day(), date.get_Hour(), date.get_Minute(),
                              date.get_Second());
                Element("date", text);
                return;
            }
            // Large enough for the longest case: a 64-bit integer takes at most 20 characters and
            // a double in its shortest form at most 24. to_chars writes no terminating zero, so
            // the text ends at written.ptr.
            char digits[40];
            std::to_chars_result written{};
            switch (k->shape.elementType)
            {
            // Each case must read the box at its exact width, as raw points at the bare value. The
            // integer cases break to the shared element below, while booleans and reals write
            // their own and return.
            case pravik::kTypeBoolean:
                Empty(*static_cast<const bool*>(raw) ? "true" : "false");
                return;
            case pravik::kTypeI1:
                written = std::to_chars(digits, digits + sizeof digits, *static_cast<const int8_t*>(raw));
                break;
            case pravik::kTypeU1:
                written = std::to_chars(digits, digits + sizeof digits, *static_cast<const uint8_t*>(raw));
                break;
            case pravik::kTypeI2:
                written = std::to_chars(digits, digits + sizeof digits, *static_cast<const int16_t*>(raw));
                break;
            case pravik::kTypeU2:
                written = std::to_chars(digits, digits + sizeof digits, *static_cast<const uint16_t*>(raw));
                break;
            case pravik::kTypeI4:
                written = std::to_chars(digits, digits + sizeof digits, *static_cast<const int32_t*>(raw));
                break;
            // The largest value, 4294967295, lies beyond int32_t, so ReadInteger gives it back as
            // a boxed int64_t.
            case pravik::kTypeU4:
                written = std::to_chars(digits, digits + sizeof digits, *static_cast<const uint32_t*>(raw));
                break;
            case pravik::kTypeI8:
                written = std::to_chars(digits, digits + sizeof digits, *static_cast<const int64_t*>(raw));
                break;
            case pravik::kTypeR4:
                // The shortest text that reads back to the same float, with
                // '.' whatever the device's culture.
                written = std::to_chars(digits, digits + sizeof digits, *static_cast<const float*>(raw));
                Element("real", std::string(digits, written.ptr));
                return;
            case pravik::kTypeR8:
                written = std::to_chars(digits, digits + sizeof digits, *static_cast<const double*>(raw));
                Element("real", std::string(digits, written.ptr));
                return;
            default:
                return;
            }
            Element("integer", std::string(digits, written.ptr));
            return;
        }
        if (auto* text = pravik::As<System::String>(value))
            return Element("string", text->ToUtf8());
        if (auto* bytes = pravik::As<pravik::Array<uint8_t>>(value))
            return Element("data", System::String::ToUtf8(System::Convert::ToBase64String(bytes)));
        if (Dictionary* table = AsDictionary(value))
            return WriteDictionary(table);
        if (auto* list = pravik::As<List>(value))
            return WriteItems(list);
        if (auto* array = pravik::As<pravik::Array<pravik::Object*>>(value))
            return WriteItems(array);
    }

    // Declared before the writer because members are built in this order, and the writer is made
    // on the buffer.
    xmlBufferPtr m_Buffer;
    xmlTextWriterPtr m_Writer;
};

// Split at every "/", empty parts kept.
std::vector<std::u16string_view> PartsOf(const System::String* path)
{
    // The parts point into the path's characters, so the path must outlive them. There is always
    // at least one part: "" gives one empty part, and "a//b" gives "a", "" and "b".
    std::vector<std::u16string_view> parts;
    const std::u16string_view text(path->Chars(), size_t(path->get_Length()));
    size_t start = 0;
    for (;;)
    {
        const size_t slash = text.find(u'/', start);
        parts.push_back(text.substr(start, slash == std::u16string_view::npos ? std::u16string_view::npos
                                                                              : slash - start));
        if (slash == std::u16string_view::npos)
            return parts;
        start = slash + 1;
    }
}

System::String* StringOf(std::u16string_view text)
{
    return System::String::NewUtf16(text.data(), int32_t(text.size()));
}
} // namespace

void PropertyList::Ctor()
{
    m_Values = pravik::New<Dictionary>();
}

PropertyList* PropertyList::LoadFromFile(System::String* path)
{
    const std::string file = System::String::ToUtf8(path);
    std::ifstream in(file, std::ios::binary);
    // The stream tests false when the file could not be opened, so a missing file and an
    // unreadable one give the same message.
    if (path == nullptr || !in)
    {
        LogError("there is no property list at " + file);
        return nullptr;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The document's own declaration or byte-order mark names its encoding.
    Dictionary* values = ReadDocument(bytes.data(), bytes.size(), nullptr);
    if (values == nullptr)
        return nullptr;
    auto* list = pravik::New<PropertyList>();
    list->m_Values = values;
    return list;
}

PropertyList* PropertyList::LoadFromText(System::String* text)
{
    // The new object is handed out only when the parse succeeds; the reason for a failure is in
    // the error log.
    auto* list = pravik::New<PropertyList>();
    return list->ParseText(text) ? list : nullptr;
}

bool PropertyList::ParseText(System::String* text)
{
    const std::string bytes = System::String::ToUtf8(text);
    // The text is already characters: whatever its declaration says, its
    // bytes here are UTF-8.
    Dictionary* values = ReadDocument(bytes.data(), bytes.size(), "UTF-8");
    // On failure the values held before stay as they were. On success the dictionary is exchanged,
    // not refilled, so one fetched earlier through get_Values no longer belongs to this list.
    if (values == nullptr)
        return false;
    m_Values = values;
    return true;
}

// An empty or null path gives the whole dictionary itself, so changes made to it change this list.
// Otherwise each part is looked up in the result of the one before: "a/b" finds "a" in m_Values,
// then "b" in that.
pravik::Object* PropertyList::GetKeyPathValue(System::String* keyPath)
{
    if (keyPath == nullptr || keyPath->get_Length() == 0)
        return m_Values;
    pravik::Object* current = m_Values;
    for (std::u16string_view part : PartsOf(keyPath))
    {
        Dictionary* table = pravik::As<Dictionary>(current);
        if (auto* nested = pravik::As<PropertyList>(current))
            table = nested->get_Values();
        System::String* key = StringOf(part);
        // The walk goes only through dictionaries and nested property lists; a path leading into
        // an array or a plain value ends here with a warning. A key present with a none value is
        // found, so as the last part it gives none without a warning.
        if (table == nullptr || !table->TryGetValue(key, &current))
        {
            LogWarning("no value at the key path \"" + keyPath->ToUtf8() + "\": \"" + key->ToUtf8() +
                       "\" is missing");
            return nullptr;
        }
    }
    return current;
}

// Stores under the last part of the path and replaces a value already there. Parents are not
// created: when one is missing, the lookup logs its warning and nothing is stored.
void PropertyList::AddValue(System::String* keyPath, pravik::Object* value)
{
    System::String* path = keyPath != nullptr ? keyPath : System::String::New("");
    const std::vector<std::u16string_view> parts = PartsOf(path);
    const std::u16string_view key = parts.back();
    // For "a/b/c" the key is "c" and the parent starts as "a/b/", trimmed to "a/b" below. For "c"
    // alone the parent is empty, which GetKeyPathValue answers with the top dictionary.
    std::u16string_view parent(path->Chars(), size_t(path->get_Length()) - key.size());
    while (!parent.empty() && parent.back() == u'/')
        parent.remove_suffix(1);
    pravik::Object* target = GetKeyPathValue(StringOf(parent));
    Dictionary* table = pravik::As<Dictionary>(target);
    if (auto* nested = pravik::As<PropertyList>(target))
        table = nested->get_Values();
    if (table != nullptr)
        table->set_Item(StringOf(key), value);
}

// An Unwritable thrown while writing passes through to the caller; Save catches it.
std::string PropertyList::WriteDocument() const
{
    DocumentWriter writer;
    std::string document = writer.Write(m_Values);
    if (writer.m_Skipped != 0)
        LogWarning(std::to_string(writer.m_Skipped) + " value(s) of no kind the format holds were left out");
    return document;
}

bool PropertyList::Save(System::String* path)
{
    const std::string file = System::String::ToUtf8(path);
    if (path == nullptr || file.empty())
    {
        LogError("a property list needs a path to be saved to");
        return false;
    }
    // The document is complete before any file is opened, so a refused value leaves the disk
    // untouched.
    std::string document;
    try
    {
        document = WriteDocument();
    }
    catch (const Unwritable& fault)
    {
        LogError("not saved to " + file + ": " + fault.message);
        return false;
    }
    // The old file stays whole until the new one is written out.
    const std::string beside = file + ".saving";
    std::FILE* out = std::fopen(beside.c_str(), "wb");
    bool written = out != nullptr && std::fwrite(document.data(), 1, document.size(), out) == document.size();
    // Buffered bytes may reach the disk only at the close, so its result counts too. fclose stands
    // first in the expression so that the file is closed even when the write has already failed.
    if (out != nullptr)
        written = std::fclose(out) == 0 && written;
    // The rename runs only after a full write and a good close. Since the new file lies in the
    // same directory, it is a change of name and not a copy; when any step fails, the partial file
    // is removed.
    if (!written || std::rename(beside.c_str(), file.c_str()) != 0)
    {
        std::remove(beside.c_str());
        LogError("could not write " + file + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

namespace
{
pravik::FieldInfo kPropertyListFields[] = {
    PRAVIK_FIELD(PropertyList, m_Values, pravik::kFieldPrivate),
};
// The runtime's table of methods for this class. The cast on the constructor picks the form
// without parameters, and the two loaders carry the static flag because they are called without an
// object. WriteDocument has no entry.
pravik::MethodInfo kPropertyListMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (PropertyList::*)()>(&PropertyList::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(PropertyList, LoadFromFile, kStaticMethod),
    PRAVIK_METHOD(PropertyList, LoadFromText, kStaticMethod),
    PRAVIK_METHOD(PropertyList, ParseText, kPublicMethod),
    PRAVIK_METHOD(PropertyList, GetKeyPathValue, kPublicMethod),
    PRAVIK_METHOD(PropertyList, AddValue, kPublicMethod),
    PRAVIK_METHOD(PropertyList, Save, kPublicMethod),
    PRAVIK_METHOD(PropertyList, get_Values, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PropertyList, {.image = kGameImage,
                                   .name = "PropertyList",
                                   .fields = kPropertyListFields,
                                   .methods = kPropertyListMethods});

} // namespace game
