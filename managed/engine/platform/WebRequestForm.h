#pragma once
// TavroEngine.WebRequestForm: named text fields and binary attachments, and
// the two things a POST needs from them: one content-type header and the
// body. The body is URL-encoded while only text fields were added and a
// multipart form-data body from the first attachment on.
#include "platform/pravik/Array.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/text/Encoding.h"

namespace TavroEngine
{

class WebRequestForm final : public pravik::Object
{
    PRAVIK_OBJECT(WebRequestForm, pravik::Object)
public:
    // Empty lists and a boundary of 40 characters from 0-9, A-Z and a-z.
    void Ctor();

    void AddField(System::String* fieldName, System::String* value);
    // The value is converted first: a failure leaves the form unchanged.
    void AddField(System::String* fieldName, System::String* value, System::Text::Encoding* e);
    void AddBinaryData(System::String* fieldName, pravik::Array<uint8_t>* contents);
    // A null file name or media type takes the default for PNG data (longer
    // than its 8-byte signature) or for other bytes. The contents are kept,
    // not copied. A media type holding CR or LF raises ArgumentException and
    // adds no part.
    void AddBinaryData(System::String* fieldName, pravik::Array<uint8_t>* contents, System::String* fileName,
                       System::String* mimeType);

    System::Collections::Generic::Dictionary<System::String*, System::String*>* get_headers();
    // A new body on every call.
    pravik::Array<uint8_t>* get_data();

    System::Collections::Generic::List<pravik::Array<uint8_t>*>* m_PartBodies;
    System::Collections::Generic::List<System::String*>* m_FieldNames;
    System::Collections::Generic::List<System::String*>* m_FileNames; // null for a text field
    System::Collections::Generic::List<System::String*>* m_MediaTypes;
    pravik::Array<uint8_t>* m_Boundary; // 40 bytes
    bool m_HasFiles;

private:
    pravik::Array<uint8_t>* UrlEncodedBody();
    pravik::Array<uint8_t>* MultipartBody();
};

// URL and header-word escaping for the form bodies: spaces become the
// scheme's space byte; control bytes, bytes above 126 and the scheme's
// reserved bytes become its escape byte and two hexadecimal digits.
class WebRequestEscaper final : public pravik::Object
{
    PRAVIK_OBJECT(WebRequestEscaper, pravik::Object)
public:
    static pravik::Array<uint8_t>* UrlEscape(pravik::Array<uint8_t>* input);
    static System::String* QEncode(System::String* input, System::Text::Encoding* e);
    static pravik::Array<uint8_t>* EscapeBytes(pravik::Array<uint8_t>* input, uint8_t escapeChar,
                                               uint8_t space, pravik::Array<uint8_t>* forbidden,
                                               bool uppercase);
    static pravik::Array<uint8_t>* ToHexPair(int32_t value, pravik::Array<uint8_t>* digits);
    static bool ContainsByte(pravik::Array<uint8_t>* set, uint8_t value);
    static bool IsSevenBitClean(pravik::Array<uint8_t>* input);
    static bool IsSevenBitClean(System::String* s, System::Text::Encoding* e);

    static pravik::Array<uint8_t>* s_HexDigitsQ;
    static pravik::Array<uint8_t>* s_HexDigitsUrl;
    static uint8_t s_UrlEscapeByte;
    static uint8_t s_UrlSpaceByte;
    static pravik::Array<uint8_t>* s_UrlReserved;
    static uint8_t s_QEscapeByte;
    static uint8_t s_QSpaceByte;
    static pravik::Array<uint8_t>* s_QReserved;

private:
    static void EnsureTables();
};

} // namespace TavroEngine
