/*
 * Checks the byte form of the realtime messages in both directions and the value types they carry.
 * Sample lists of client and server messages are encoded, decoded and encoded again, then client
 * packets are cut short or extended to see them refused. Packets that the encoder would not
 * normally produce are put together by hand with a writer, each breaking one rule. Two further
 * tests cover the comparison of tables and the seed files of the fuzz target, which have to stay
 * decodable.
 */
#include "External/Realtime/Protocol.h"

#include "External/Realtime/Wire.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace Realtime;

// Mixes text and integer keys, a fraction, nested arrays and a null both inside an array and as a
// property's value, so that one table exercises many value kinds at once.
Table SampleTable()
{
    return Table{
        {"C0", "4f1c"}, {7, 1.5}, {"deck", Array{1, "two", Array{true, nullptr}}}, {"gone", nullptr}};
}

// The list is kept by hand, so a new message type is tested only after it is added here. Order
// matters: DecodedFieldsAreTheSentOnes takes the join request from index 2.
std::vector<ClientMessage> EveryClientMessage()
{
    ToServer::JoinRandomOrCreate join;
    join.lobby = "RandomLobby";
    join.filter = "C0 != 'x' AND C0 != 'y'";
    join.mode = MatchmakingMode::RandomMatching;
    join.options = {2, 0, 0, true, SampleTable(), {"C0"}};
    return {
        ToServer::Authenticate{"app", "5.0", "HEDGEHOG", "eu", "u-1"},
        ToServer::SetNickname{"STARFOX"},
        join,
        ToServer::LeaveRoom{true},
        ToServer::SetRoomProperties{SampleTable(), Table{{"C0", "4f1c"}}},
        ToServer::Instantiate{100001, "Ships/Boat", {1, 2, 3}, {0, 0.5f, 0, 0.5f}, 3, Array{"a", 2}},
        ToServer::Destroy{100001},
        ToServer::Rpc{100001, "Fire", Target::AllBufferedViaServer, Array{1, 2.5, "x"}},
        ToServer::TransferOwnership{100001, 2},
        ToServer::RaiseEvent{2, Target::MasterClient, Value("weapon")},
        ToServer::Ping{0xFFFFFFF0u},
    };
}

// Includes edge values on purpose: an empty user id, a message without fields, a null value, an
// empty argument list and a number with all 32 bits set.
std::vector<ServerMessage> EveryServerMessage()
{
    return {
        ToClient::Welcome{"u-1", "eu"},
        ToClient::JoinedRoom{"room-1", 2, 1, 2, false, {{1, "A", "u-1"}, {2, "B", ""}}, SampleTable()},
        ToClient::JoinFailed{"no"},
        ToClient::LeftRoom{},
        ToClient::PlayerEntered{{2, "B", "u-2"}},
        ToClient::PlayerLeft{1, 2},
        ToClient::NicknameChanged{2, "C"},
        ToClient::PropertiesChanged{1, SampleTable()},
        ToClient::PropertiesRefused{"stale"},
        ToClient::Instantiated{200001, 2, "Ships/Boat", {1, 2, 3}, {0, 0, 0, 1}, 0, Value()},
        ToClient::Destroyed{200001},
        ToClient::RpcCall{200001, 2, "Fire", Array{}},
        ToClient::OwnerChanged{200001, 1},
        ToClient::Event{1, 2, Value(Array{1, 2})},
        ToClient::Pong{5, 0xFFFFFFFFu},
    };
}

// Re-encoding what was decoded gives the same bytes: nothing is lost or reordered.
TEST(ProtocolTest, EveryMessageSurvivesTheRoundTrip)
{
    for (const ClientMessage& message : EveryClientMessage())
    {
        const std::vector<uint8_t> bytes = Encode(message);
        const std::optional<ClientMessage> decoded = DecodeClientMessage(bytes);
        // A fatal check, because the lines below dereference the optional.
        ASSERT_TRUE(decoded) << "client message " << message.index();
        EXPECT_EQ(decoded->index(), message.index());
        // Comparing bytes spares the message types an equality operator and also catches a changed
        // order of table entries.
        EXPECT_EQ(Encode(*decoded), bytes) << "client message " << message.index();
    }
    for (const ServerMessage& message : EveryServerMessage())
    {
        const std::vector<uint8_t> bytes = Encode(message);
        const std::optional<ServerMessage> decoded = DecodeServerMessage(bytes);
        ASSERT_TRUE(decoded) << "server message " << message.index();
        EXPECT_EQ(Encode(*decoded), bytes) << "server message " << message.index();
    }
}

// Complements the round trip: a field that the encoder left out would give equal bytes both times,
// so here the decoded values themselves are compared with the ones put in.
TEST(ProtocolTest, DecodedFieldsAreTheSentOnes)
{
    const auto decoded = DecodeClientMessage(Encode(EveryClientMessage()[2]));
    ASSERT_TRUE(decoded);
    // std::get throws if the sample at index 2 is no longer the join request, which fails the test
    // instead of reading the wrong type.
    const auto& join = std::get<ToServer::JoinRandomOrCreate>(*decoded);
    EXPECT_EQ(join.filter, "C0 != 'x' AND C0 != 'y'");
    EXPECT_EQ(join.mode, MatchmakingMode::RandomMatching);
    EXPECT_EQ(join.options.customProperties, SampleTable());
    EXPECT_EQ(join.options.lobbyProperties, std::vector<std::string>{"C0"});
    EXPECT_TRUE(join.options.publishUserId);
}

// Every cut of a valid packet is refused, as is a packet with a byte too many.
TEST(ProtocolTest, TruncatedOrTrailingPacketsAreRefused)
{
    for (const ClientMessage& message : EveryClientMessage())
    {
        std::vector<uint8_t> bytes = Encode(message);
        // Lengths run from 0 to one less than the full size; the 5-byte ping, for example, is
        // tried with 0, 1, 2, 3 and 4 bytes.
        for (size_t length = 0; length < bytes.size(); ++length)
            EXPECT_FALSE(DecodeClientMessage(std::span(bytes).first(length)))
                << "message " << message.index() << " cut to " << length;
        // Even a zero byte must be refused: the decoder has to use up the packet exactly.
        bytes.push_back(0);
        EXPECT_FALSE(DecodeClientMessage(bytes)) << "message " << message.index() << " with a trailing byte";
    }
}

// Writes the opcode and then whatever the callback adds, which allows contents that no message
// struct could hold, such as an unknown value tag or a repeated key.
std::vector<uint8_t> Packet(uint8_t opcode, const std::function<void(Writer&)>& fields)
{
    Writer w;
    w.U8(opcode);
    fields(w);
    return w.Take();
}

// These opcodes match the one-based places in EveryClientMessage: the nickname is second, the ping
// eleventh and 11 on the wire. They are written out here, so a renumbering of the protocol has to
// be repeated by hand.
constexpr uint8_t SET_NICKNAME = 2;
constexpr uint8_t SET_PROPERTIES = 5;
constexpr uint8_t RPC = 8;
constexpr uint8_t INSTANTIATE = 6;

// Apart from the rule it breaks, a hand-written packet should stay well formed; otherwise it could
// be refused for another reason and prove nothing about the limit it names.
TEST(ProtocolTest, PacketsThatBreakALimitAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // One array to begin with and one more around it per pass gives MAX_VALUE_DEPTH + 1 levels.
    // The explicit Value makes each pass nest the array; bare braces around an array could be
    // taken as a copy.
    Array deep{1};
    for (int i = 0; i < MAX_VALUE_DEPTH; ++i)
        deep = Array{Value(deep)};
    // Round brackets make this a count and a fill value, one item more than allowed; braces would
    // make a list of two items.
    Array many(MAX_ITEMS + 1, Value(1));
    const std::vector<Case> cases{
        {"empty", {}},
        {"unknown opcode 0", {0}},
        {"unknown opcode past the last", {static_cast<uint8_t>(std::variant_size_v<ClientMessage> + 1)}},
        {"text longer than the limit",
         Packet(SET_NICKNAME, [](Writer& w) { w.Text(std::string(MAX_TEXT_BYTES + 1, 'A')); })},
        {"text length past the packet", Packet(SET_NICKNAME, [](Writer& w) { w.U16(500); })},
        {"arrays nested too deeply", Packet(RPC,
                                            [&](Writer& w)
                                            {
                                                // Fields of a remote call in wire order: view id,
                                                // method name, target, then the arguments with their
                                                // count in front.
                                                w.I32(1);
                                                w.Text("m");
                                                w.U8(0);
                                                w.Items(Array{Value(deep)});
                                            })},
        {"too many arguments", Packet(RPC,
                                      [&](Writer& w)
                                      {
                                          w.I32(1);
                                          w.Text("m");
                                          w.U8(0);
                                          w.Items(many);
                                      })},
        {"target out of range", Packet(RPC,
                                       [](Writer& w)
                                       {
                                           w.I32(1);
                                           w.Text("m");
                                           // Targets count from 0, so TARGET_COUNT is the first
                                           // number that is not one. The empty argument list after
                                           // it keeps the rest of the packet valid.
                                           w.U8(TARGET_COUNT);
                                           w.U16(0);
                                       })},
        {"unknown value tag", Packet(RPC,
                                     [](Writer& w)
                                     {
                                         w.I32(1);
                                         w.Text("m");
                                         w.U8(0);
                                         w.U16(1);
                                         w.U8(99);
                                     })},
        {"boolean byte that is neither 0 nor 1", Packet(RPC,
                                                        [](Writer& w)
                                                        {
                                                            w.I32(1);
                                                            w.Text("m");
                                                            w.U8(0);
                                                            w.U16(1);
                                                            // The first byte is the value's tag and the next its
                                                            // content; a 2 must not pass as true.
                                                            w.U8(1);
                                                            w.U8(2);
                                                        })},
        {"duplicate property key", Packet(SET_PROPERTIES,
                                          [](Writer& w)
                                          {
                                              // Two entries are announced and two follow, so only
                                              // the repeated key is wrong. The final zero is the
                                              // count of the second table, the expected values.
                                              w.U16(2);
                                              w.Item("k");
                                              w.Item(1);
                                              w.Item("k");
                                              w.Item(2);
                                              w.U16(0);
                                          })},
        {"null property key", Packet(SET_PROPERTIES,
                                     [](Writer& w)
                                     {
                                         w.U16(1);
                                         w.Item(Value());
                                         w.Item(1);
                                         w.U16(0);
                                     })},
        {"array as a property key", Packet(SET_PROPERTIES,
                                           [](Writer& w)
                                           {
                                               w.U16(1);
                                               w.Item(Array{1});
                                               w.Item(1);
                                               w.U16(0);
                                           })},
        {"a position that is not a number", Packet(INSTANTIATE,
                                                   [](Writer& w)
                                                   {
                                                       w.I32(1);
                                                       w.Text("t");
                                                       // Takes the place of the first position coordinate;
                                                       // the six zeros after it are the other two and the
                                                       // four parts of the rotation.
                                                       w.F32(std::numeric_limits<float>::quiet_NaN());
                                                       for (int i = 0; i < 6; ++i)
                                                           w.F32(0);
                                                       w.U8(0);
                                                       w.Item(Value());
                                                   })},
        {"packet over the size limit",
         Packet(SET_NICKNAME, [](Writer& w) { w.Text(std::string(MAX_PACKET_BYTES, 'A')); })},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(DecodeClientMessage(c.bytes)) << c.what;
}

TEST(ProtocolTest, IntegersAreLittleEndianOnTheWire)
{
    // The first byte, 11, is the opcode; the number 0x01020304 follows with its lowest byte first.
    EXPECT_EQ(Encode(ClientMessage{ToServer::Ping{0x01020304u}}), (std::vector<uint8_t>{11, 4, 3, 2, 1}));
}

TEST(ValueTest, TablesCompareByContentAndSetReplaces)
{
    Table a{{"x", 1}, {2, "y"}};
    Table b{{2, "y"}, {"x", 1}};
    EXPECT_EQ(a, b);
    // The key exists already, so the value is replaced and the size stays at 2.
    b.Set("x", 2);
    EXPECT_NE(a, b);
    EXPECT_EQ(b.Size(), 2u);
    EXPECT_EQ(*b.Find("x"), Value(2));
    // An integer key and a text key of the same digits are different keys.
    EXPECT_EQ(a.Find(Value("2")), nullptr);
    // The result tells whether the key was there, so the second attempt gives false.
    EXPECT_TRUE(b.Erase("x"));
    EXPECT_FALSE(b.Erase("x"));
}

} // namespace

namespace
{

// The fuzz target's seeds are real messages: a change of the byte form that left them behind
// would leave the fuzzer starting from noise.
TEST(ProtocolTest, TheFuzzSeedsAreValidMessages)
{
    // NAVAL_SOURCE_DIR has to be defined by the build as the source folder, which makes the test
    // independent of the working directory.
    const std::filesystem::path seeds =
        std::filesystem::path(NAVAL_SOURCE_DIR) / "fuzz/corpus/RealtimePacketFuzz";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra brackets around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        EXPECT_TRUE(Realtime::DecodeClientMessage(bytes)) << entry.path().filename();
        ++count;
    }
    // Without a minimum, an empty folder would pass, since the loop would check nothing. A missing
    // folder already fails, as the directory iterator throws.
    EXPECT_GE(count, 5);
}

} // namespace
