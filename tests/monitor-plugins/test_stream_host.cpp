// The simulated streaming server's own promises: what its registry reports to a watch and when,
// what its lookups give, and that it can tell which of its objects are still held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host.h"
#include "host_objects.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A watch response that writes down every callback.
class Recorder final : public rma::IRMAPropWatchResponse {
public:
    // Refuses every interface and clears the out pointer.
    rma::Result QueryInterface(const rma::Guid&, void** out) override {
        *out = nullptr;
        return rma::kNoInterface;
    }
    // Only counts and never deletes, since the recorder lives on the test's stack. The count lets
    // the test see whether references were returned.
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    // Each callback appends one line naming the property and its parent, so the tests can compare
    // the exact order of calls.
    rma::Result AddedProp(std::uint32_t id, rma::PropType, std::uint32_t parent) override {
        calls.push_back("added " + std::to_string(id) + " under " + std::to_string(parent));
        return rma::kOk;
    }
    rma::Result ModifiedProp(std::uint32_t id, rma::PropType, std::uint32_t parent) override {
        calls.push_back("modified " + std::to_string(id) + " under " + std::to_string(parent));
        return rma::kOk;
    }
    rma::Result DeletedProp(std::uint32_t id, std::uint32_t parent) override {
        calls.push_back("deleted " + std::to_string(id) + " under " + std::to_string(parent));
        return rma::kOk;
    }

    // Starts at 1 for the test's own hold. A different value at the end means a reference was kept
    // or given back twice.
    std::uint32_t refs = 1;
    std::vector<std::string> calls;
};

class RegistryTest : public ::testing::Test {
protected:
    // The registry's log goes to /dev/null, so its writes are discarded.
    RegistryTest() : log_(std::fopen("/dev/null", "w")) {
        registry_ = new streamhost::Registry(tracker_, log_);
    }
    ~RegistryTest() override {
        // Gives up the test's reference rather than deleting. The registry is released before the
        // file handed to it is closed.
        registry_->Release();
        std::fclose(log_);
    }
    // ASSERT inside a helper returns only from the helper, and the test goes on after a failed
    // Add.
    void Add(const std::string& name, rma::PropType type, const std::string& value = "") {
        std::string error;
        ASSERT_TRUE(registry_->Add(name, type, value, error)) << error;
    }
    // Takes over the caller's reference: the text is copied out before the buffer is released.
    std::string Text(rma::IRMABuffer* buffer) {
        const std::string text = buffer->GetBuffer();
        buffer->Release();
        return text;
    }

    std::FILE* log_;
    streamhost::Tracker tracker_;
    // Created in the constructor from the two members above, so both exist before it.
    streamhost::Registry* registry_;
};

TEST_F(RegistryTest, WatchesHearOfChildrenAfterTheCommand) {
    Add("Live", rma::PropType::kComposite);  // 1
    Recorder recorder;
    rma::IRMAPropWatch* watch = nullptr;
    ASSERT_EQ(registry_->CreatePropWatch(watch), rma::kOk);
    watch->Init(&recorder);
    watch->SetWatchOnRoot();
    // Returns the identifier of the watched property, or 0 when no property has that name.
    EXPECT_EQ(watch->SetWatchByName("Live"), 1u);
    EXPECT_EQ(watch->SetWatchByName("Nothing"), 0u);

    Add("Live.a", rma::PropType::kComposite);      // 2: child of a watched property
    Add("Live.a.x", rma::PropType::kBuffer, "v");  // 3: grandchild, not reported
    Add("Top", rma::PropType::kString, "s");       // 4: at the root
    // Changes are queued: nothing reaches the watch until Deliver.
    EXPECT_THAT(recorder.calls, IsEmpty());
    registry_->Deliver();
    // Only direct children of watched properties are reported. 2 sits under the watched 1 and 4
    // under the watched root 0, while 3's parent 2 is not watched.
    EXPECT_THAT(recorder.calls, ElementsAre("added 2 under 1", "added 4 under 0"));

    recorder.calls.clear();
    std::string error;
    ASSERT_TRUE(registry_->Set("Top", "t", error));
    ASSERT_TRUE(registry_->Delete("Live", error));
    registry_->Deliver();
    // Leaves first; a watch hears of each deletion once, whether it watches the property or
    // its parent.
    EXPECT_THAT(recorder.calls,
                ElementsAre("modified 4 under 0", "deleted 2 under 1", "deleted 1 under 0"));
    // Deleting a composite removes its descendants too, and a missing name looks up as 0.
    EXPECT_EQ(registry_->IdOf("Live.a.x"), 0u);

    watch->Release();
    // The count back at its starting 1 shows every reference the watch took on the response was
    // returned.
    EXPECT_EQ(recorder.refs, 1u) << "the watch gives back its response when it goes";
}

TEST_F(RegistryTest, LookupsByNameAndIdentifier) {
    Add("M", rma::PropType::kComposite);
    Add("M.s", rma::PropType::kString, "a string");
    Add("M.b", rma::PropType::kBuffer, "a buffer");
    rma::IRMABuffer* buffer = nullptr;
    // Hands out a new buffer, which Text releases.
    ASSERT_EQ(registry_->GetStrByName("M.s", buffer), rma::kOk);
    EXPECT_EQ(Text(buffer), "a string");
    ASSERT_EQ(registry_->GetBufByName("M.b", buffer), rma::kOk);
    EXPECT_EQ(Text(buffer), "a buffer");
    ASSERT_EQ(registry_->GetPropName(registry_->IdOf("M.b"), buffer), rma::kOk);
    EXPECT_EQ(Text(buffer), "M.b");

    EXPECT_NE(registry_->GetStrByName("M.b", buffer), rma::kOk) << "a buffer is no string";
    // A refused lookup also leaves the out pointer null.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_NE(registry_->GetBufByName("M.missing", buffer), rma::kOk);
    EXPECT_NE(registry_->GetPropName(999, buffer), rma::kOk);

    std::string error;
    // Add is refused when the parent is missing, when the parent is not a composite, or when the
    // name is already taken.
    EXPECT_FALSE(registry_->Add("None.child", rma::PropType::kString, "", error));
    EXPECT_FALSE(registry_->Add("M.s.child", rma::PropType::kString, "", error));
    EXPECT_FALSE(registry_->Add("M.s", rma::PropType::kString, "", error));
}

TEST(Registry, IdentifiersCountPastTheTopToOne) {
    std::FILE* log = std::fopen("/dev/null", "w");
    streamhost::Tracker tracker;
    // The third argument sets the first identifier handed out.
    auto* registry = new streamhost::Registry(tracker, log, 0xFFFFFFFEu);
    std::string error;
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(registry->Add(name, rma::PropType::kComposite, "", error));
    }
    EXPECT_EQ(registry->IdOf("a"), 0xFFFFFFFEu);
    EXPECT_EQ(registry->IdOf("b"), 0xFFFFFFFFu);
    // Counting past 0xFFFFFFFF skips 0, which stands for "no property" and for the root parent,
    // and goes on at 1.
    EXPECT_EQ(registry->IdOf("c"), 1u);
    registry->Release();
    // After the last reference is released the tracker lists nothing alive.
    EXPECT_THAT(tracker.Alive(), IsEmpty());
    std::fclose(log);
}

TEST(Host, ContextRefusesWhatItIsToldAndTracksWhatIsHeld) {
    std::FILE* log = std::fopen("/dev/null", "w");
    streamhost::Tracker tracker;
    auto* registry = new streamhost::Registry(tracker, log);
    // The list names the identifiers this context must answer with kNoInterface.
    auto* context = new streamhost::Context(tracker, *registry, {rma::kIidContextService101});
    // The test drops its own reference here, so the registry stays alive only through the context.
    registry->Release();
    void* out = nullptr;
    EXPECT_EQ(context->QueryInterface(rma::kIidContextService101, &out), rma::kNoInterface);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(context->QueryInterface(rma::kIidIRMARegistry, &out), rma::kOk);
    EXPECT_EQ(out, static_cast<rma::IRMARegistry*>(registry));
    // The registry is still held by the query.
    context->Release();
    // The reference from the query alone keeps the registry alive after the context has gone.
    EXPECT_THAT(tracker.Alive(), ElementsAre("registry 1"));
    static_cast<rma::IRMARegistry*>(out)->Release();
    EXPECT_THAT(tracker.Alive(), IsEmpty());
    std::fclose(log);
}

TEST(Host, BadCommandsAreRefused) {
    std::FILE* log = std::fopen("/dev/null", "w");
    streamhost::Host host(streamhost::HostOptions{}, log);
    std::string error;
    // Covers an unknown verb, players never connected, a non-numeric player, an unknown property
    // type, a missing property and an unknown plug-in with a malformed identifier.
    for (const char* command : {"frobnicate", "url 7 x.rm", "done 1", "connect x", "add A number 5",
                                "regid 1 Missing", "qi nobody {bad}"}) {
        EXPECT_FALSE(host.Execute(command, error)) << command;
    }
    // Comment lines and empty lines are accepted and do nothing.
    EXPECT_TRUE(host.Execute("# a comment", error));
    EXPECT_TRUE(host.Execute("", error));
    EXPECT_TRUE(host.Execute("connect 1", error)) << error;
    // A player number already connected cannot connect again.
    EXPECT_FALSE(host.Execute("connect 1", error));
    // An empty result means nothing was left held when the host shut down.
    EXPECT_THAT(host.Shutdown(), IsEmpty());
    std::fclose(log);
}

}  // namespace
