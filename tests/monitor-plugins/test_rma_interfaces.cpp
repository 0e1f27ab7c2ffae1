// The plug-in interfaces must match the server's tables slot for slot and identifier for
// identifier, or a server would call the wrong operation.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "rma/rma_interfaces.h"

namespace {

// The table slot a virtual operation occupies. A pointer to a virtual member function holds one
// more than the operation's byte offset in the table.
template <class T, class F>
std::ptrdiff_t Slot(F T::*member) {
    // The two-word layout is how the Itanium C++ ABI stores a pointer to a member function: the
    // first word holds a function address, or for a virtual one its table byte offset plus one;
    // the second word adjusts the object pointer.
    struct Representation {
        std::ptrdiff_t offsetPlusOne;
        std::ptrdiff_t adjustment;
    } representation;
    // Fails to compile wherever a member function pointer is not two words wide, instead of the
    // copy reading the wrong layout.
    static_assert(sizeof(member) == sizeof(representation));
    std::memcpy(&representation, &member, sizeof representation);
    // A virtual entry leaves remainder 1. For example, slot 3 on a 64-bit build is byte offset 24,
    // stored as 25, and 25 % 8 == 1.
    EXPECT_EQ(representation.offsetPlusOne % static_cast<std::ptrdiff_t>(sizeof(void*)), 1)
        << "not a virtual operation";
    // Undoes the encoding: (25 - 1) / 8 gives slot 3 again.
    return (representation.offsetPlusOne - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// The name is only there to label a failure; `slot` is what was measured and `expected` is where
// the server looks.
struct SlotCase {
    const char* operation;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
};

TEST(RmaInterfaces, OperationsSitInTheirSlots) {
    using namespace rma;
    // The three IUnknown operations fill slots 0 to 2, so every derived interface starts its own
    // operations at 3. The gaps, such as 11, 16 and 27 in IRMARegistry, are left by operations
    // that are not checked here.
    const SlotCase cases[] = {
        {"IUnknown::QueryInterface", Slot(&IUnknown::QueryInterface), 0},
        {"IUnknown::AddRef", Slot(&IUnknown::AddRef), 1},
        {"IUnknown::Release", Slot(&IUnknown::Release), 2},
        {"IRMAPlugin::GetPluginInfo", Slot(&IRMAPlugin::GetPluginInfo), 3},
        {"IRMAPlugin::InitPlugin", Slot(&IRMAPlugin::InitPlugin), 4},
        {"IRMARegistry::CreatePropWatch", Slot(&IRMARegistry::CreatePropWatch), 3},
        {"IRMARegistry::GetStrByName", Slot(&IRMARegistry::GetStrByName), 11},
        {"IRMARegistry::GetBufByName", Slot(&IRMARegistry::GetBufByName), 16},
        {"IRMARegistry::GetPropName", Slot(&IRMARegistry::GetPropName), 27},
        {"IRMAPropWatch::Init", Slot(&IRMAPropWatch::Init), 3},
        {"IRMAPropWatch::SetWatchOnRoot", Slot(&IRMAPropWatch::SetWatchOnRoot), 4},
        {"IRMAPropWatch::SetWatchByName", Slot(&IRMAPropWatch::SetWatchByName), 5},
        {"IRMAPropWatchResponse::AddedProp", Slot(&IRMAPropWatchResponse::AddedProp), 3},
        {"IRMAPropWatchResponse::ModifiedProp", Slot(&IRMAPropWatchResponse::ModifiedProp), 4},
        {"IRMAPropWatchResponse::DeletedProp", Slot(&IRMAPropWatchResponse::DeletedProp), 5},
        {"IRMABuffer::GetBuffer", Slot(&IRMABuffer::GetBuffer), 7},
        {"IRMARequest::GetURL", Slot(&IRMARequest::GetURL), 8},
        {"OnConnection", Slot(&IRMAPlayerConnectionAdviseSink::OnConnection), 3},
        {"SetPlayerController", Slot(&IRMAPlayerConnectionAdviseSink::SetPlayerController), 4},
        {"SetRegistryID", Slot(&IRMAPlayerConnectionAdviseSink::SetRegistryID), 5},
        {"OnURL", Slot(&IRMAPlayerConnectionAdviseSink::OnURL), 6},
        {"OnBegin", Slot(&IRMAPlayerConnectionAdviseSink::OnBegin), 7},
        {"OnPause", Slot(&IRMAPlayerConnectionAdviseSink::OnPause), 8},
        {"OnStop", Slot(&IRMAPlayerConnectionAdviseSink::OnStop), 9},
        {"OnDone", Slot(&IRMAPlayerConnectionAdviseSink::OnDone), 10},
        {"OnConnectionDone", Slot(&IRMAPlayerConnectionResponse::OnConnectionDone), 3},
        {"OnURLDone", Slot(&IRMAPlayerConnectionResponse::OnURLDone), 4},
        {"OnBeginDone", Slot(&IRMAPlayerConnectionResponse::OnBeginDone), 5},
        {"OnPauseDone", Slot(&IRMAPlayerConnectionResponse::OnPauseDone), 6},
        {"OnStopDone", Slot(&IRMAPlayerConnectionResponse::OnStopDone), 7},
        {"CompleteUrlCheck", Slot(&IRMAUrlCheckSink::CompleteUrlCheck), 3},
    };
    // EXPECT rather than ASSERT, so every misplaced operation is reported, each named by its
    // operation.
    for (const SlotCase& c : cases) {
        EXPECT_EQ(c.slot, c.expected) << c.operation;
    }
}

TEST(RmaInterfaces, IdentifiersHaveTheGuidByteOrder) {
    using Bytes = std::array<unsigned char, 16>;
    // Copies the identifier's bytes as they lie in memory, so the comparison checks field order
    // and byte order together, not only the value.
    auto bytes = [](const rma::Guid& guid) {
        Bytes out;
        std::memcpy(out.data(), &guid, 16);
        return out;
    };
    // The reference layout. Each server identifier below must match it in every byte but the first
    // four.
    const Bytes plugin = {0x00, 0x0C, 0x00, 0x00, 0x01, 0x09, 0xD1, 0x11,
                          0x8B, 0x06, 0x00, 0xA0, 0x24, 0x40, 0x6D, 0x59};
    const Bytes unknown = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(bytes(rma::kIidIRMAPlugin), plugin);
    EXPECT_EQ(bytes(rma::kIidIUnknown), unknown);

    // `first` is the value expected in the identifier's first four bytes.
    const struct {
        rma::Guid guid;
        std::uint32_t first;
    } servers[] = {
        {rma::kIidIRMARegistry, 0x00000600},
        {rma::kIidIRMAPropWatch, 0x00000601},
        {rma::kIidIRMAPropWatchResponse, 0x00000602},
        {rma::kIidIRMAPlayerConnectionAdviseSink, 0x00002600},
        {rma::kIidIRMAUrlCheckSink, 0x00002804},
        {rma::kIidContextService000, 0x00000000},
        {rma::kIidContextService101, 0x00000101},
        {rma::kIidContextService800, 0x00000800},
    };
    for (const auto& server : servers) {
        Bytes expected = plugin;
        // Overwrites the first four bytes in native byte order, so on a little-endian machine
        // 0x00000601 lays down 01 06 00 00.
        std::memcpy(expected.data(), &server.first, 4);
        // Prints the failing `first` in hex to tell which identifier differs.
        EXPECT_EQ(bytes(server.guid), expected) << std::hex << server.first;
    }
}

// The codes are fixed numbers the server compares against, and Succeeded must accept the zero code
// and reject a failing one.
TEST(RmaInterfaces, ResultCodes) {
    EXPECT_EQ(rma::kOk, 0u);
    EXPECT_EQ(rma::kNoInterface, 0x80004002u);
    EXPECT_EQ(rma::kOutOfMemory, 0x8007000Eu);
    EXPECT_EQ(rma::kUnexpected, 0x80040009u);
    EXPECT_EQ(rma::kNotImplemented, 0x80004001u);
    EXPECT_TRUE(rma::Succeeded(rma::kOk));
    EXPECT_FALSE(rma::Succeeded(rma::kNoInterface));
}

}  // namespace
