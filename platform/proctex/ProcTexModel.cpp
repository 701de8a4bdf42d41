/*
 * Parses packages and linked data from little-endian bytes, writes linked data back out, and
 * checks that node programs balance their stack. ReadPackage and ReadLinked pull fields through
 * one forward-moving ByteReader and return false at the first rule that fails, which can leave the
 * target partly filled. Both pass node lists to ReadProgram, which ends in ProgramIsValid, and
 * then match uids with TintsAreKnown, so inputs have to precede programs in both layouts.
 * WriteLinked and WriteNode emit the field order that ReadLinked and ReadNode expect; a layout
 * change must touch both sides and the record sizes given to Count.
 */
#include "platform/proctex/ProcTexModel.h"

#include <cstring>
#include <set>

namespace proctex
{
namespace
{
// Little-endian bytes in, every read checked against the end.
class ByteReader
{
public:
    // Borrows the bytes without copying them, so the buffer must outlive the reader.
    ByteReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

    bool U8(uint8_t& value)
    {
        // Comparing the remainder, not position plus length, avoids overflow. It relies on
        // m_Position never passing m_Size, otherwise the unsigned subtraction would wrap to a huge
        // remainder.
        if (m_Size - m_Position < 1)
            return false;
        value = m_Bytes[m_Position++];
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (m_Size - m_Position < 4)
            return false;
        const uint8_t* p = m_Bytes + m_Position;
        // Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
        // Bytes 01 02 00 00 give 0x0201 = 513.
        value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_Position += 4;
        return true;
    }
    bool I32(int32_t& value)
    {
        uint32_t bits = 0;
        if (!U32(bits))
            return false;
        value = int32_t(bits);
        return true;
    }
    bool F32(float& value)
    {
        uint32_t bits = 0;
        if (!U32(bits))
            return false;
        // Copies the bit pattern, not the numeric value, so a float written by ByteWriter::F32
        // comes back bit for bit.
        std::memcpy(&value, &bits, 4);
        return true;
    }
    bool String(std::string& value)
    {
        uint32_t length = 0;
        // The subtraction runs after U32 has consumed the length word, so it compares against the
        // bytes behind that word. A zero length is accepted and gives an empty string.
        if (!U32(length) || m_Size - m_Position < length)
            return false;
        value.assign(reinterpret_cast<const char*>(m_Bytes + m_Position), length);
        m_Position += length;
        return true;
    }
    // A count of records of at least minimumBytes each that the rest can hold.
    bool Count(uint32_t& count, size_t minimumBytes)
    {
        // Dividing the remainder avoids the overflow that count * minimumBytes could hit. With 100
        // bytes left and 28-byte records, 3 passes and 4 fails. Callers resize vectors right after
        // this, so a huge count in a short input is refused before memory is reserved for it.
        // minimumBytes must not be zero.
        return U32(count) && count <= (m_Size - m_Position) / minimumBytes;
    }
    size_t Position() const { return m_Position; }
    size_t Size() const { return m_Size; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Position = 0;
};

class ByteWriter
{
public:
    void U8(uint8_t value) { m_Bytes.push_back(value); }
    void U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void F32(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    // Overwrites four bytes that were already written; at + 3 must lie inside the buffer, which is
    // not grown here.
    void PatchU32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes[at + i] = uint8_t(value >> (8 * i));
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

bool ReadColour(ByteReader& reader, float (&colour)[4])
{
    for (float& channel : colour)
        if (!reader.F32(channel))
            return false;
    return true;
}

void WriteColour(ByteWriter& writer, const float (&colour)[4])
{
    for (float channel : colour)
        writer.F32(channel);
}

// Reads the op byte and then the fields that op uses; the other Node fields keep their defaults.
// An op byte outside the cases falls out of the switch and fails.
bool ReadNode(ByteReader& reader, Node& node)
{
    uint8_t op = 0;
    if (!reader.U8(op))
        return false;
    node.op = Op(op);
    switch (node.op)
    {
    case Op::kConstant:
        return ReadColour(reader, node.a);
    case Op::kChecker:
        return reader.U32(node.count) && node.count >= 1 && ReadColour(reader, node.a) &&
               ReadColour(reader, node.b);
    case Op::kGradient:
        // count picks the axis here: the renderer takes 0 as x and 1 as y, so larger values are
        // refused.
        return reader.U32(node.count) && node.count <= 1 && ReadColour(reader, node.a) &&
               ReadColour(reader, node.b);
    case Op::kNoise:
        // The renderer takes lattice cells modulo count, so zero would divide by zero.
        return reader.U32(node.count) && node.count >= 1 && node.count <= 4096 && reader.U32(node.uid);
    case Op::kTint:
    case Op::kImage:
        return reader.U32(node.uid);
    case Op::kBlend:
        return reader.F32(node.weight);
    }
    return false;
}

// Mirrors ReadNode field for field. Records differ in length by op, for instance 5 bytes for a
// tint and 37 for a checker, so a field added on one side alone shifts everything read after it.
void WriteNode(ByteWriter& writer, const Node& node)
{
    writer.U8(uint8_t(node.op));
    switch (node.op)
    {
    case Op::kConstant:
        WriteColour(writer, node.a);
        break;
    case Op::kChecker:
    case Op::kGradient:
        writer.U32(node.count);
        WriteColour(writer, node.a);
        WriteColour(writer, node.b);
        break;
    case Op::kNoise:
        writer.U32(node.count);
        writer.U32(node.uid);
        break;
    case Op::kTint:
    case Op::kImage:
        writer.U32(node.uid);
        break;
    case Op::kBlend:
        writer.F32(node.weight);
        break;
    }
}

bool ReadProgram(ByteReader& reader, std::vector<Node>& nodes)
{
    uint32_t count = 0;
    // One byte per node is a loose lower bound, since the op byte alone takes that much; ReadNode
    // still checks the real length of each record.
    if (!reader.Count(count, 1) || count > kMaxNodes)
        return false;
    nodes.resize(count);
    for (Node& node : nodes)
        if (!ReadNode(reader, node))
            return false;
    return ProgramIsValid(nodes);
}

// Tint nodes must name inputs that hold colours, image nodes image inputs.
template <class InputList> bool TintsAreKnown(const std::vector<Node>& nodes, const InputList& inputs)
{
    for (const Node& node : nodes)
    {
        if (node.op != Op::kTint && node.op != Op::kImage)
            continue;
        // The uid and the kind have to match on the same input; a tint whose uid belongs to an
        // input without scalars counts as not found. The template lets this run on both Input and
        // LinkedInput, which share the uid and type fields.
        bool found = false;
        for (const auto& input : inputs)
            found = found ||
                    (input.uid == node.uid && (node.op == Op::kImage ? input.type == PROCTEX_INPUT_IMAGE
                                                                     : InputScalarCount(input.type) != 0));
        if (!found)
            return false;
    }
    return true;
}
} // namespace

uint32_t InputScalarCount(int32_t type)
{
    static constexpr uint32_t kCounts[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};
    // The range test comes before the lookup, so negative types and those above 10 give 0 without
    // touching the table. Type 3 gives 4, type 9 gives 3.
    return type >= 0 && type <= 10 ? kCounts[type] : 0;
}

bool IsIntegerInput(int32_t type)
{
    return type == PROCTEX_INPUT_INTEGER1 || type == PROCTEX_INPUT_INTEGER2 ||
           type == PROCTEX_INPUT_INTEGER3 || type == PROCTEX_INPUT_INTEGER4;
}

bool IsKnownInputType(int32_t type)
{
    // Images hold no scalar words, so they need their own test; every other type with a count of 0
    // is unknown.
    return InputScalarCount(type) != 0 || type == PROCTEX_INPUT_IMAGE;
}

// Simulates stack depth without computing colours. Constant, image, blend goes 1, 2, 1 and passes;
// constant, constant ends at 2 and fails, as does an empty program at 0. The renderer indexes its
// row stack without checks and depends on these limits.
bool ProgramIsValid(const std::vector<Node>& nodes)
{
    uint32_t depth = 0;
    for (const Node& node : nodes)
    {
        switch (node.op)
        {
        case Op::kConstant:
        case Op::kChecker:
        case Op::kGradient:
        case Op::kNoise:
        case Op::kImage:
            // Tested before the push, so depth can reach kMaxStackDepth but not exceed it; the
            // renderer allocates exactly that many rows.
            if (depth == kMaxStackDepth)
                return false;
            ++depth;
            break;
        case Op::kTint:
            if (depth < 1)
                return false;
            // Tint rewrites the top colour in place, so the depth stays the same.
            break;
        case Op::kBlend:
            if (depth < 2)
                return false;
            --depth;
            break;
        default:
            return false;
        }
    }
    return depth == 1;
}

// Clears the package first, so nothing from an earlier read survives. After a false return it may
// hold prototypes that were only partly read and must not be used.
bool ReadPackage(const void* bytes, size_t size, Package& package)
{
    package.prototypes.clear();
    if (bytes == nullptr)
        return false;
    ByteReader reader(static_cast<const uint8_t*>(bytes), size);
    uint32_t magic = 0, version = 0, prototypes = 0;
    if (!reader.U32(magic) || magic != kPackageMagic || !reader.U32(version) || version != kPackageVersion ||
        !reader.Count(prototypes, 12))
        return false;
    // One set spans all prototypes and both inputs and outputs, so a uid names a single thing in
    // the whole package. An output that reuses an input's uid is refused, even across prototypes.
    std::set<uint32_t> uids;
    package.prototypes.resize(prototypes);
    for (Prototype& prototype : package.prototypes)
    {
        uint32_t inputs = 0, outputs = 0;
        // 28 is the smallest input: 4 bytes of name length, uid, type, and four value words, 4 + 4
        // + 4 + 16. The 12 above is a prototype with an empty name and two zero counts.
        if (!reader.String(prototype.name) || !reader.Count(inputs, 28))
            return false;
        prototype.inputs.resize(inputs);
        for (Input& input : prototype.inputs)
        {
            if (!reader.String(input.name) || !reader.U32(input.uid) || !reader.I32(input.type) ||
                !IsKnownInputType(input.type) || !uids.insert(input.uid).second)
                return false;
            for (uint32_t& word : input.value)
                if (!reader.U32(word))
                    return false;
        }
        if (!reader.Count(outputs, 8))
            return false;
        prototype.outputs.resize(outputs);
        // An output takes at least 8 bytes, its uid and its node count. Its program may refer only
        // to inputs of its own prototype.
        for (GraphOutput& output : prototype.outputs)
            if (!reader.U32(output.uid) || !uids.insert(output.uid).second ||
                !ReadProgram(reader, output.nodes) || !TintsAreKnown(output.nodes, prototype.inputs))
                return false;
    }
    // Left-over bytes make the read fail, so a package has to end exactly with its last prototype.
    return reader.Position() == reader.Size();
}

std::vector<uint8_t> WriteLinked(const Linked& linked)
{
    ByteWriter writer;
    writer.U32(kLinkedMagic);
    writer.U32(kLinkedVersion);
    // Magic and version fill bytes 0 to 7, so this word sits at offset 8, the position that
    // PatchU32 is given at the end.
    writer.U32(0); // total size, patched below
    writer.U32(uint32_t(linked.inputs.size()));
    for (const LinkedInput& input : linked.inputs)
    {
        writer.U32(input.uid);
        writer.U32(uint32_t(input.type));
        for (uint32_t word : input.value)
            writer.U32(word);
        writer.U32(input.constant);
    }
    writer.U32(uint32_t(linked.instances.size()));
    for (const LinkedInstance& instance : linked.instances)
    {
        writer.U32(instance.outputSizeUid);
        writer.U32(instance.randomSeedUid);
    }
    writer.U32(uint32_t(linked.graphs.size()));
    for (const LinkedGraph& graph : linked.graphs)
    {
        writer.U32(graph.uid);
        writer.U32(graph.instance);
        writer.U32(uint32_t(graph.nodes.size()));
        for (const Node& node : graph.nodes)
            WriteNode(writer, node);
    }
    writer.U32(uint32_t(linked.outputs.size()));
    for (const LinkedOutput& output : linked.outputs)
    {
        writer.U32(output.uid);
        writer.U32(output.format);
        writer.U32(output.mipmaps);
        for (const proctex_shuffle_channel& channel : output.desc.channels)
        {
            writer.U32(uint32_t(channel.sourceUid));
            writer.U32(uint32_t(channel.sourceChannel));
            writer.F32(channel.levelMinimum);
            writer.F32(channel.levelMaximum);
        }
        writer.U32(uint32_t(output.desc.levelsUsed));
    }
    writer.PatchU32(8, uint32_t(writer.Bytes().size()));
    // Bytes() returns a reference, so without the move the vector would be copied; the writer is
    // local and not used again.
    return std::move(writer.Bytes());
}

// Resets linked up front; a false return can leave it partly filled. Sections come in dependency
// order: instances refer to inputs, graphs to instances and inputs, outputs to graphs.
bool ReadLinked(const void* bytes, size_t size, Linked& linked)
{
    linked = Linked();
    if (bytes == nullptr)
        return false;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // With size 0 the recorded size becomes the end of the reader, so the caller's buffer must
    // really hold that many bytes. With any other size the two have to agree exactly.
    uint32_t recorded = 0;
    {
        // The header alone tells the size when the caller does not.
        ByteReader header(data, size == 0 ? 12 : size);
        uint32_t magic = 0, version = 0;
        if (!header.U32(magic) || magic != kLinkedMagic || !header.U32(version) ||
            version != kLinkedVersion || !header.U32(recorded) || recorded < 12 ||
            (size != 0 && recorded != size))
            return false;
    }
    ByteReader reader(data, recorded);
    uint32_t skip = 0, count = 0;
    // Steps over the three header words checked above. The results can be ignored because recorded
    // is at least 12.
    reader.U32(skip);
    reader.U32(skip);
    reader.U32(skip);
    std::set<uint32_t> inputUids;
    if (!reader.Count(count, 28))
        return false;
    linked.inputs.resize(count);
    for (LinkedInput& input : linked.inputs)
    {
        if (!reader.U32(input.uid) || !reader.I32(input.type) || !IsKnownInputType(input.type) ||
            !inputUids.insert(input.uid).second)
            return false;
        for (uint32_t& word : input.value)
            if (!reader.U32(word))
                return false;
        if (!reader.U32(input.constant) || input.constant > 1)
            return false;
    }
    if (!reader.Count(count, 8))
        return false;
    linked.instances.resize(count);
    for (LinkedInstance& instance : linked.instances)
    {
        if (!reader.U32(instance.outputSizeUid) || !reader.U32(instance.randomSeedUid))
            return false;
        // kNoInput marks an instance without that input and skips the lookup; any other uid must
        // name an input read above.
        for (uint32_t uid : {instance.outputSizeUid, instance.randomSeedUid})
            if (uid != kNoInput && inputUids.count(uid) == 0)
                return false;
    }
    if (!reader.Count(count, 12))
        return false;
    std::set<uint32_t> graphUids;
    linked.graphs.resize(count);
    // The index test also means that a graph cannot exist without at least one instance. 12 bytes
    // is the uid, the instance index and the node count.
    for (LinkedGraph& graph : linked.graphs)
        if (!reader.U32(graph.uid) || !reader.U32(graph.instance) ||
            graph.instance >= linked.instances.size() || !graphUids.insert(graph.uid).second ||
            !ReadProgram(reader, graph.nodes) || !TintsAreKnown(graph.nodes, linked.inputs))
            return false;
    // 80 bytes per output: three words, four channels of 16 bytes, and levelsUsed, 12 + 64 + 4.
    if (!reader.Count(count, 80))
        return false;
    linked.outputs.resize(count);
    for (LinkedOutput& output : linked.outputs)
    {
        if (!reader.U32(output.uid) || !reader.U32(output.format) || !reader.U32(output.mipmaps) ||
            output.mipmaps > 16)
            return false;
        // All four channels need a known graph, so an output cannot leave one unset. sourceChannel
        // is limited to 0 to 3 because the renderer adds it to a pointer into RGBA pixels.
        for (proctex_shuffle_channel& channel : output.desc.channels)
            if (!reader.I32(channel.sourceUid) || graphUids.count(uint32_t(channel.sourceUid)) == 0 ||
                !reader.I32(channel.sourceChannel) || channel.sourceChannel < 0 ||
                channel.sourceChannel > 3 || !reader.F32(channel.levelMinimum) ||
                !reader.F32(channel.levelMaximum))
                return false;
        if (!reader.I32(output.desc.levelsUsed))
            return false;
    }
    return reader.Position() == reader.Size();
}
} // namespace proctex
