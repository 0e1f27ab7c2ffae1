#pragma once
// The streaming server's plug-in interfaces as the monitor plug-ins and our simulated server use
// them. Every interface is a table of virtual operations laid out like a COM interface: the three
// IUnknown slots first, then the interface's own slots in declaration order. The classes have no
// virtual destructor (it would take table slots) and no data, so a pointer to one is a pointer to
// its table. Slots that neither side uses are kept as placeholders so that every later slot keeps
// its number.
#include <cstdint>
#include <cstring>

namespace rma {

using Result = std::uint32_t;
using Bool = std::int32_t;

inline constexpr Result kOk = 0x00000000;
inline constexpr Result kNotImplemented = 0x80004001;
inline constexpr Result kNoInterface = 0x80004002;
inline constexpr Result kUnexpected = 0x80040009;
inline constexpr Result kOutOfMemory = 0x8007000E;

inline bool Succeeded(Result r) {
    return (r & 0x80000000u) == 0;
}

// A 16-byte interface identifier, in the byte order of the Windows GUID structure.
struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
static_assert(sizeof(Guid) == 16);

inline bool SameGuid(const Guid& a, const Guid& b) {
    return std::memcmp(&a, &b, sizeof(Guid)) == 0;
}

// The server's interfaces share the tail 0901-11D1-8B06-00A024406D59.
constexpr Guid ServerGuid(std::uint32_t data1) {
    return Guid{data1, 0x0901, 0x11D1, {0x8B, 0x06, 0x00, 0xA0, 0x24, 0x40, 0x6D, 0x59}};
}

inline constexpr Guid kIidIUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid kIidIRMAPlugin = ServerGuid(0x00000C00);
inline constexpr Guid kIidIRMARegistry = ServerGuid(0x00000600);
inline constexpr Guid kIidIRMAPropWatch = ServerGuid(0x00000601);
inline constexpr Guid kIidIRMAPropWatchResponse = ServerGuid(0x00000602);
inline constexpr Guid kIidIRMAPlayerConnectionAdviseSink = ServerGuid(0x00002600);
inline constexpr Guid kIidIRMAUrlCheckSink = ServerGuid(0x00002804);
// Services that the plug-in context must offer; the monitor plug-ins take them but never call
// them.
inline constexpr Guid kIidContextService000 = ServerGuid(0x00000000);
inline constexpr Guid kIidContextService101 = ServerGuid(0x00000101);
inline constexpr Guid kIidContextService800 = ServerGuid(0x00000800);

// Identifiers of the objects that only our server hands out; the plug-ins never query for them.
inline constexpr Guid kIidIRMABuffer = ServerGuid(0x00000E00);
inline constexpr Guid kIidIRMARequest = ServerGuid(0x00000E01);
inline constexpr Guid kIidIRMAPlayerConnectionResponse = ServerGuid(0x00002601);
inline constexpr Guid kIidIRMAPlayerController = ServerGuid(0x00002602);

class IUnknown {
public:
    virtual Result QueryInterface(const Guid& iid, void** out) = 0;  // 0
    virtual std::uint32_t AddRef() = 0;                              // 1
    virtual std::uint32_t Release() = 0;                             // 2

protected:
    ~IUnknown() = default;
};

class IRMAPlugin : public IUnknown {
public:
    virtual Result GetPluginInfo(Bool& loadMultiple, const char*& description,
                                 const char*& copyright, const char*& moreInfoUrl,
                                 std::uint32_t& versionNumber) = 0;  // 3
    virtual Result InitPlugin(IUnknown* context) = 0;                // 4

protected:
    ~IRMAPlugin() = default;
};

class IRMABuffer : public IUnknown {
public:
    virtual Result Placeholder3() = 0;
    virtual Result Placeholder4() = 0;
    virtual Result Placeholder5() = 0;
    virtual Result Placeholder6() = 0;
    // The value's text, ended by a zero byte, valid while the buffer is held.
    virtual const char* GetBuffer() = 0;  // 7

protected:
    ~IRMABuffer() = default;
};

enum class PropType : std::int32_t {
    kNone = 0,
    kComposite = 1,
    kString = 2,
    kBuffer = 3,
};

class IRMAPropWatchResponse : public IUnknown {
public:
    virtual Result AddedProp(std::uint32_t id, PropType type, std::uint32_t parentId) = 0;  // 3
    virtual Result ModifiedProp(std::uint32_t id, PropType type,
                                std::uint32_t parentId) = 0;                   // 4
    virtual Result DeletedProp(std::uint32_t id, std::uint32_t parentId) = 0;  // 5

protected:
    ~IRMAPropWatchResponse() = default;
};

class IRMAPropWatch : public IUnknown {
public:
    virtual Result Init(IRMAPropWatchResponse* response) = 0;  // 3
    virtual Result SetWatchOnRoot() = 0;                       // 4
    // The identifier of the watched property; 0 when no watch was set.
    virtual std::uint32_t SetWatchByName(const char* name) = 0;  // 5

protected:
    ~IRMAPropWatch() = default;
};

class IRMARegistry : public IUnknown {
public:
    virtual Result CreatePropWatch(IRMAPropWatch*& watch) = 0;  // 3
    virtual Result Placeholder4() = 0;
    virtual Result Placeholder5() = 0;
    virtual Result Placeholder6() = 0;
    virtual Result Placeholder7() = 0;
    virtual Result Placeholder8() = 0;
    virtual Result Placeholder9() = 0;
    virtual Result Placeholder10() = 0;
    virtual Result GetStrByName(const char* name, IRMABuffer*& value) = 0;  // 11
    virtual Result Placeholder12() = 0;
    virtual Result Placeholder13() = 0;
    virtual Result Placeholder14() = 0;
    virtual Result Placeholder15() = 0;
    virtual Result GetBufByName(const char* name, IRMABuffer*& value) = 0;  // 16
    virtual Result Placeholder17() = 0;
    virtual Result Placeholder18() = 0;
    virtual Result Placeholder19() = 0;
    virtual Result Placeholder20() = 0;
    virtual Result Placeholder21() = 0;
    virtual Result Placeholder22() = 0;
    virtual Result Placeholder23() = 0;
    virtual Result Placeholder24() = 0;
    virtual Result Placeholder25() = 0;
    virtual Result Placeholder26() = 0;
    // The property's full name.
    virtual Result GetPropName(std::uint32_t id, IRMABuffer*& name) = 0;  // 27

protected:
    ~IRMARegistry() = default;
};

class IRMARequest : public IUnknown {
public:
    virtual Result Placeholder3() = 0;
    virtual Result Placeholder4() = 0;
    virtual Result Placeholder5() = 0;
    virtual Result Placeholder6() = 0;
    virtual Result Placeholder7() = 0;
    // The requested URL, ended by a zero byte, valid while the request is held.
    virtual Result GetURL(const char*& url) = 0;  // 8

protected:
    ~IRMARequest() = default;
};

class IRMAPlayerController : public IUnknown {
protected:
    ~IRMAPlayerController() = default;
};

class IRMAPlayerConnectionResponse : public IUnknown {
public:
    virtual Result OnConnectionDone(Result status) = 0;  // 3
    virtual Result OnURLDone(Result status) = 0;         // 4
    virtual Result OnBeginDone(Result status) = 0;       // 5
    virtual Result OnPauseDone(Result status) = 0;       // 6
    virtual Result OnStopDone(Result status) = 0;        // 7

protected:
    ~IRMAPlayerConnectionResponse() = default;
};

class IRMAPlayerConnectionAdviseSink : public IUnknown {
public:
    virtual Result OnConnection(IRMAPlayerConnectionResponse* response) = 0;   // 3
    virtual Result SetPlayerController(IRMAPlayerController* controller) = 0;  // 4
    virtual Result SetRegistryID(std::uint32_t id) = 0;                        // 5
    virtual Result OnURL(IRMARequest* request) = 0;                            // 6
    virtual Result OnBegin() = 0;                                              // 7
    virtual Result OnPause() = 0;                                              // 8
    virtual Result OnStop() = 0;                                               // 9
    virtual Result OnDone() = 0;                                               // 10

protected:
    ~IRMAPlayerConnectionAdviseSink() = default;
};

// The server's check of a requested URL reports back through this interface.
class IRMAUrlCheckSink : public IUnknown {
public:
    virtual Result CompleteUrlCheck(Result status, IRMARequest* request) = 0;  // 3

protected:
    ~IRMAUrlCheckSink() = default;
};

// The one export of a plug-in library.
using CreateInstanceFn = Result (*)(IUnknown** out);
inline constexpr const char* kCreateInstanceSymbol = "RMACreateInstance";

}  // namespace rma
