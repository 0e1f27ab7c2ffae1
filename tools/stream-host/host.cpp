/*
 * Runs a simulated streaming server that drives plug-in libraries from one-line commands. The
 * constructor builds the registry and the plug-in context, both sharing the tracker that records
 * every live object. LoadPlugins opens each library and makes one object from it: a general
 * plug-in is initialised and kept, while a player-connection plug-in only marks its library so
 * that Connect creates fresh objects per connection. RunScript passes each line to Execute, which
 * finds the command in a table, runs it and then delivers the queued watch callbacks unless
 * holding is on. Shutdown, which the destructor also calls, runs once and releases connections,
 * watches, plug-in objects, the context and the registry in that order before reporting what is
 * still alive.
 */
#include "host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string_view>

namespace streamhost {

const char* const kUsage =
    R"(usage: stream-host [options] [SCRIPT]

A simulated streaming server. It loads plug-in libraries, initialises them with a plug-in
context and runs the commands of SCRIPT (standard input when SCRIPT is absent or "-"), one per
line. Its own lines go to standard error; the plug-ins' output passes through.

options:
  --plugin PATH     load the plug-in library PATH (repeatable, loaded in order)
  --workdir DIR     run in DIR (where plug-ins find their settings files)
  --bare-registry   start without the "LiveConnections" property
  --first-id N      the registry's first identifier (default 1)
  --null-context    initialise plug-ins with an empty context
  --refuse {IID}    the plug-in context does not offer this interface (repeatable)
  --help            this text

commands (blank lines and lines beginning with "#" are skipped):
  add NAME composite        add a composite property; a dotted NAME lies under the
  add NAME string VALUE     composite named by the part before its last dot
  add NAME buffer VALUE
  set NAME VALUE            change a property's value
  delete NAME               delete a property and everything under it
  hold                      keep watch callbacks queued ...
  deliver                   ... until deliver (otherwise they follow each command)
  connect N                 player connection N: an object of every player-connection
                            plug-in, initialised and given a response and a controller
  regid N NAME|ID           SetRegistryID with the property's identifier
  url N URL                 OnURL with a request for URL
  begin N | pause N | stop N
  done N                    OnDone, then the connection's objects are released
  qi TARGET {IID}           QueryInterface on a plug-in object (TARGET: the plug-in's name
                            for a general plug-in, NAME@N for connection N's object); logs the
                            result, the pointer's offset from the target and Release's count
  urlcheck TARGET           CompleteUrlCheck through the target's {00002804-...} interface

lines written to standard error:
  property ID NAME, property deleted ID NAME, loaded NAME: ..., NAME: InitPlugin -> CODE,
  conn N NAME: ANSWER CODE, conn N NAME: release -> COUNT, release NAME -> COUNT,
  references left: none | references left: LABEL COUNT (one line per object still held)
)";

namespace {

// Skips blanks and tabs, returns the next word and leaves rest starting at the blank after it. For
// example, "  add x" returns "add" and leaves " x". When only blanks remain it returns an empty
// word and empties rest.
std::string_view NextWord(std::string_view& rest) {
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const std::size_t end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return word;
}

// The rest of the line after the blank that ends the previous word.
std::string Value(std::string_view rest) {
    // Only one blank is dropped, so further leading spaces stay in the value: a rest of "  hi"
    // gives " hi".
    if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
        rest.remove_prefix(1);
    }
    return std::string(rest);
}

// The text is copied because a string_view need not end in NUL, which strtoll needs. The whole
// text must be a base-10 number, so "12x" fails and so does an empty word.
bool ParseNumber(std::string_view text, long long& number) {
    if (text.empty()) {
        return false;
    }
    const std::string copy(text);
    char* end = nullptr;
    number = std::strtoll(copy.c_str(), &end, 10);
    return *end == '\0';
}

// Formats a result as "0x" and eight uppercase hex digits, e.g. 42 gives "0x0000002A". The 16
// bytes hold those ten characters and the NUL.
std::string Hex(rma::Result r) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, r);
    return text;
}

}  // namespace

// The registry is built first because the context is given a reference to it. The error from
// adding "LiveConnections" is not checked.
Host::Host(HostOptions options, std::FILE* log) : options_(std::move(options)), log_(log) {
    registry_.adopt(new Registry(tracker_, log_, options_.firstId));
    context_.adopt(new Context(tracker_, *registry_.get(), options_.refused));
    if (!options_.bareRegistry) {
        std::string error;
        registry_->Add("LiveConnections", rma::PropType::kComposite, "", error);
    }
}

// Shutdown runs before dlclose, so every release calls into plug-in code while its library is
// still loaded. Handles are kept for libraries that failed after dlopen, so they are closed here
// too.
Host::~Host() {
    Shutdown();
    for (auto& plugin : plugins_) {
        if (plugin->handle != nullptr) {
            dlclose(plugin->handle);
        }
    }
}

// With --null-context, plug-ins receive null instead of the context.
rma::IUnknown* Host::ContextForPlugins() {
    return options_.nullContext ? nullptr : context_.get();
}

// Stops at the first library that fails; the libraries already loaded stay in plugins_.
bool Host::LoadPlugins(std::string& error) {
    for (const std::string& path : options_.plugins) {
        if (!LoadPlugin(path, error)) {
            return false;
        }
    }
    return true;
}

bool Host::LoadPlugin(const std::string& path, std::string& error) {
    auto plugin = std::make_unique<Plugin>();
    // The name is the file's stem, so "/x/libfoo.so" becomes "libfoo"; commands and log lines use
    // it.
    plugin->name = std::filesystem::path(path).stem().string();
    plugin->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin->handle == nullptr) {
        error = std::string("cannot load ") + path + ": " + dlerror();
        return false;
    }
    plugin->create =
        reinterpret_cast<rma::CreateInstanceFn>(dlsym(plugin->handle, rma::kCreateInstanceSymbol));
    Plugin& p = *plugin;
    // The entry is stored before the symbol is checked, so the destructor closes the handle even
    // when a later step fails.
    plugins_.push_back(std::move(plugin));
    if (p.create == nullptr) {
        error = path + " has no " + rma::kCreateInstanceSymbol;
        return false;
    }

    rma::Held<rma::IUnknown> created;
    rma::IUnknown* object = nullptr;
    const rma::Result createResult = p.create(&object);
    // The result is adopted even when create fails, so any object it did return is still released.
    created.adopt(object);
    if (createResult != rma::kOk || !created) {
        error = p.name + ": " + rma::kCreateInstanceSymbol + " -> " + Hex(createResult);
        return false;
    }
    rma::Held<rma::IRMAPlugin> pluginObject;
    if (created->QueryInterface(rma::kIidIRMAPlugin, pluginObject.out()) != rma::kOk) {
        error = p.name + " is not a plug-in";
        return false;
    }
    // These defaults are what the log line prints for any value GetPluginInfo leaves unset.
    rma::Bool loadMultiple = 0;
    const char* description = "";
    const char* copyright = "";
    const char* moreInfo = "";
    std::uint32_t version = 0;
    const rma::Result info =
        pluginObject->GetPluginInfo(loadMultiple, description, copyright, moreInfo, version);
    std::fprintf(log_,
                 "loaded %s: GetPluginInfo -> %s \"%s\" load-multiple %d version 0x%08" PRIX32 "\n",
                 p.name.c_str(), Hex(info).c_str(), description, loadMultiple, version);

    rma::Held<rma::IRMAPlayerConnectionAdviseSink> sink;
    // A player-connection plug-in's first object is neither initialised nor kept; the local
    // holders release it on return, and Connect makes a fresh object for each connection.
    if (created->QueryInterface(rma::kIidIRMAPlayerConnectionAdviseSink, sink.out()) == rma::kOk) {
        // One object per player connection: this one only told what kind of plug-in it is.
        p.playerConnectionSink = true;
        std::fprintf(log_, "%s: player-connection plug-in\n", p.name.c_str());
        return true;
    }
    const rma::Result init = pluginObject->InitPlugin(ContextForPlugins());
    std::fprintf(log_, "%s: InitPlugin -> %s\n", p.name.c_str(), Hex(init).c_str());
    // p.object keeps the general plug-in's object for qi, urlcheck and Shutdown, while created and
    // pluginObject let go of their references on return.
    p.object.hold(pluginObject.get());
    return true;
}

// One command line as its command runs: the words after the command's name, and where a fault
// is told.
struct Host::Words {
    // The whole line, quoted in error messages; rest is the part not yet read, and error is where
    // a command reports its fault.
    const std::string& line;
    std::string_view rest;
    std::string& error;

    std::string_view Next() { return NextWord(rest); }
    std::string RestOfLine() const { return Value(rest); }
    // Accepts 0 to 1,000,000,000, which always fits an int; "x", "-1" or a missing word is an
    // error that quotes the line.
    bool ConnectionNumber(int& number) {
        long long n = 0;
        if (!ParseNumber(Next(), n) || n < 0 || n > 1'000'000'000) {
            error = "expected a connection number: " + line;
            return false;
        }
        number = static_cast<int>(n);
        return true;
    }
};

bool Host::Execute(const std::string& line, std::string& error) {
    static constexpr struct {
        std::string_view name;
        bool (Host::*run)(Words&);
    } kCommands[] = {
        {"add", &Host::Add},
        {"set", &Host::Set},
        {"delete", &Host::Delete},
        {"hold", &Host::Hold},
        {"deliver", &Host::StopHolding},
        {"connect", &Host::Connect},
        {"done", &Host::Done},
        {"regid", &Host::RegistryId},
        {"url", &Host::Url},
        {"begin", &Host::Begin},
        {"pause", &Host::Pause},
        {"stop", &Host::Stop},
        {"qi", &Host::QueryTarget},
        {"urlcheck", &Host::CheckUrl},
    };

    // rest starts as the whole line, so the first Next reads the command's name.
    Words words{line, line, error};
    const std::string_view command = words.Next();
    // A blank line or a comment succeeds without running anything, and it still triggers delivery
    // below.
    if (command.empty() || command.front() == '#') {
        return true;
    }
    bool ok = false;
    const auto known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const auto& entry) { return entry.name == command; });
    if (known != std::end(kCommands)) {
        // Calls the matched member function through its pointer, passing the words that follow the
        // name.
        ok = (this->*known->run)(words);
    } else {
        error = "unknown command: " + line;
    }

    // Delivery follows failed and unknown commands as well. holding_ is only read under
    // holdMutex_, and Deliver runs after the lock is released.
    bool deliver = false;
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        deliver = !holding_;
    }
    if (deliver) {
        registry_->Deliver();
    }
    return ok;
}

// NAME is one word. For string and buffer the value is the rest of the line and may contain
// spaces; composite ignores anything after its type.
bool Host::Add(Words& words) {
    const std::string name(words.Next());
    const std::string_view type = words.Next();
    if (type == "composite") {
        return registry_->Add(name, rma::PropType::kComposite, "", words.error);
    }
    if (type == "string") {
        return registry_->Add(name, rma::PropType::kString, words.RestOfLine(), words.error);
    }
    if (type == "buffer") {
        return registry_->Add(name, rma::PropType::kBuffer, words.RestOfLine(), words.error);
    }
    words.error = "add NAME composite|string|buffer [VALUE]: " + words.line;
    return false;
}

// The value may be empty, as with "set NAME" and nothing after it.
bool Host::Set(Words& words) {
    const std::string name(words.Next());
    return registry_->Set(name, words.RestOfLine(), words.error);
}

bool Host::Delete(Words& words) {
    return registry_->Delete(std::string(words.Next()), words.error);
}

bool Host::Hold(Words& /*words*/) {
    std::lock_guard<std::mutex> lock(holdMutex_);
    holding_ = true;
    return true;
}

bool Host::StopHolding(Words& /*words*/) {
    std::lock_guard<std::mutex> lock(holdMutex_);
    holding_ = false;
    return true;
}

// The property is looked up before the connection, so a bad name is reported even for a missing
// connection.
bool Host::RegistryId(Words& words) {
    int number = 0;
    if (!words.ConnectionNumber(number)) {
        return false;
    }
    const std::string_view what = words.Next();
    long long id = 0;
    // A word that is not a number is taken as a property name; IdOf's 0 is treated as "no such
    // property" unless the word is literally "0".
    if (!ParseNumber(what, id)) {
        id = registry_->IdOf(std::string(what));
    }
    if (id == 0 && what != "0") {
        words.error = "no property " + std::string(what);
        return false;
    }
    std::shared_ptr<Connection> connection = Find(number, words.error);
    if (!connection) {
        return false;
    }
    for (auto& object : connection->objects) {
        // The identifier is cut to 32 bits and sent to every object of the connection.
        object->sink->SetRegistryID(static_cast<std::uint32_t>(id));
    }
    return true;
}

bool Host::Url(Words& words) {
    const std::shared_ptr<Connection> connection = NamedConnection(words);
    if (!connection) {
        return false;
    }
    const std::string url = words.RestOfLine();
    for (auto& object : connection->objects) {
        // Each object gets its own Request, labelled with the connection, plug-in and URL. The
        // holder lets go after OnURL, so a plug-in that keeps the request must hold its own
        // reference, and Shutdown will report it.
        rma::Held<Request> request;
        request.adopt(new Request(tracker_,
                                  "request conn " + std::to_string(connection->number) + " " +
                                      object->plugin->name + " \"" + url + "\"",
                                  url));
        object->sink->OnURL(request.get());
    }
    return true;
}

// The step's results are ignored; it fails only when the connection number is bad or unknown.
bool Host::EachSink(Words& words, rma::Result (rma::IRMAPlayerConnectionAdviseSink::*step)()) {
    const std::shared_ptr<Connection> connection = NamedConnection(words);
    if (!connection) {
        return false;
    }
    for (auto& object : connection->objects) {
        (object->sink.get()->*step)();
    }
    return true;
}

bool Host::Begin(Words& words) {
    return EachSink(words, &rma::IRMAPlayerConnectionAdviseSink::OnBegin);
}

bool Host::Pause(Words& words) {
    return EachSink(words, &rma::IRMAPlayerConnectionAdviseSink::OnPause);
}

bool Host::Stop(Words& words) {
    return EachSink(words, &rma::IRMAPlayerConnectionAdviseSink::OnStop);
}

// Lines are counted from 1 for the error message. A trailing carriage return is dropped, so CRLF
// scripts parse like LF ones. End of input counts as success.
bool Host::RunScript(std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string error;
        if (!Execute(line, error)) {
            std::fprintf(log_, "line %d: %s\n", number, error.c_str());
            return false;
        }
    }
    return true;
}

bool Host::Connect(Words& words) {
    int number = 0;
    if (!words.ConnectionNumber(number)) {
        return false;
    }
    // The connection is entered in the map before any object is made, so a duplicate number fails
    // without creating plug-in objects.
    auto connection = std::make_shared<Connection>();
    connection->number = number;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        if (!connections_.emplace(number, connection).second) {
            words.error = "connection " + std::to_string(number) + " exists";
            return false;
        }
    }
    const std::string prefix = "conn " + std::to_string(number) + " ";
    // A plug-in whose object cannot be made, initialised or queried for the sink is logged and
    // skipped; the connection still succeeds with the objects that worked.
    for (auto& plugin : plugins_) {
        if (!plugin->playerConnectionSink) {
            continue;
        }
        const std::string label = prefix + plugin->name;
        rma::Held<rma::IUnknown> created;
        rma::IUnknown* object = nullptr;
        const rma::Result createResult = plugin->create(&object);
        created.adopt(object);
        rma::Held<rma::IRMAPlugin> pluginObject;
        if (createResult != rma::kOk || !created ||
            created->QueryInterface(rma::kIidIRMAPlugin, pluginObject.out()) != rma::kOk) {
            std::fprintf(log_, "%s: no object (%s)\n", label.c_str(), Hex(createResult).c_str());
            continue;
        }
        const rma::Result init = pluginObject->InitPlugin(ContextForPlugins());
        std::fprintf(log_, "%s: InitPlugin -> %s\n", label.c_str(), Hex(init).c_str());
        auto sinkObject = std::make_unique<SinkObject>();
        sinkObject->plugin = plugin.get();
        if (created->QueryInterface(rma::kIidIRMAPlayerConnectionAdviseSink,
                                    sinkObject->sink.out()) != rma::kOk) {
            std::fprintf(log_, "%s: no advise sink\n", label.c_str());
            continue;
        }
        // The response stays in the SinkObject until EndConnection; the controller's holder lets
        // go at the end of this iteration, so only the plug-in's own references keep it.
        sinkObject->response.adopt(new Response(tracker_, label, log_));
        rma::Held<PlayerController> controller;
        controller.adopt(new PlayerController(tracker_, "controller " + label));
        sinkObject->sink->OnConnection(sinkObject->response.get());
        sinkObject->sink->SetPlayerController(controller.get());
        connection->objects.push_back(std::move(sinkObject));
    }
    return true;
}

std::shared_ptr<Host::Connection> Host::NamedConnection(Words& words) {
    int number = 0;
    if (!words.ConnectionNumber(number)) {
        return nullptr;
    }
    return Find(number, words.error);
}

// Returns a shared copy, so the connection outlives its removal by Done on another thread while
// the caller still uses it.
std::shared_ptr<Host::Connection> Host::Find(int number, std::string& error) {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    const auto found = connections_.find(number);
    if (found == connections_.end()) {
        error = "no connection " + std::to_string(number);
        return nullptr;
    }
    return found->second;
}

bool Host::Done(Words& words) {
    int number = 0;
    if (!words.ConnectionNumber(number)) {
        return false;
    }
    std::shared_ptr<Connection> connection;
    {
        // The entry is removed under the lock, so a second "done" for the same number fails;
        // OnDone and the releases then run outside the lock.
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        const auto found = connections_.find(number);
        if (found == connections_.end()) {
            words.error = "no connection " + std::to_string(number);
            return false;
        }
        connection = std::move(found->second);
        connections_.erase(found);
    }
    for (auto& object : connection->objects) {
        object->sink->OnDone();
    }
    EndConnection(*connection);
    return true;
}

// The AddRef keeps the pointer valid after reset, so Release's result is the count the plug-in
// itself still holds. For example, a sink held only by the host goes 1, 2, 1 and logs 0. Each
// response is released after its sink.
void Host::EndConnection(Connection& connection) {
    for (auto& object : connection.objects) {
        rma::IRMAPlayerConnectionAdviseSink* sink = object->sink.get();
        sink->AddRef();
        object->sink.reset();
        std::fprintf(log_, "conn %d %s: release -> %" PRIu32 "\n", connection.number,
                     object->plugin->name.c_str(), sink->Release());
        object->response.reset();
    }
    connection.objects.clear();
}

// "NAME" picks the kept object of the general plug-in with that name; "NAME@N" picks the first
// object of connection N made by plug-in NAME, e.g. "libfoo@2". keep holds that connection so the
// returned pointer, which carries no reference of its own, stays valid while the caller uses it.
rma::IUnknown* Host::Target(const std::string& target, std::string& error,
                            std::shared_ptr<Connection>& keep) {
    const std::size_t at = target.find('@');
    const std::string name = target.substr(0, at);
    if (at == std::string::npos) {
        for (auto& plugin : plugins_) {
            if (plugin->name == name && plugin->object) {
                return plugin->object.get();
            }
        }
        error = "no general plug-in object " + name;
        return nullptr;
    }
    long long number = 0;
    if (!ParseNumber(std::string_view(target).substr(at + 1), number)) {
        error = "not a target: " + target;
        return nullptr;
    }
    keep = Find(static_cast<int>(number), error);
    if (!keep) {
        return nullptr;
    }
    for (auto& object : keep->objects) {
        if (object->plugin->name == name) {
            return object->sink.get();
        }
    }
    error = "connection " + std::to_string(number) + " has no object of " + name;
    return nullptr;
}

bool Host::QueryTarget(Words& words) {
    const std::string target(words.Next());
    const std::string guidText(words.Next());
    std::string& error = words.error;
    rma::Guid iid{};
    if (!ParseGuid(guidText, iid)) {
        error = "not an interface identifier: " + guidText;
        return false;
    }
    std::shared_ptr<Connection> keep;
    rma::IUnknown* object = Target(target, error, keep);
    if (object == nullptr) {
        return false;
    }
    void* out = reinterpret_cast<void*>(0x1);
    const rma::Result r = object->QueryInterface(iid, &out);
    if (out == nullptr) {
        std::fprintf(log_, "qi %s %s -> %s null\n", target.c_str(), guidText.c_str(),
                     Hex(r).c_str());
        return true;
    }
    // The byte distance between the returned interface pointer and the target; it is +0 when the
    // same pointer comes back.
    const long long offset =
        reinterpret_cast<const char*>(out) - reinterpret_cast<const char*>(object);
    // Releases the reference QueryInterface added, and logs the count the object reports
    // afterwards.
    const std::uint32_t count = static_cast<rma::IUnknown*>(out)->Release();
    std::fprintf(log_, "qi %s %s -> %s at %+lld, release -> %" PRIu32 "\n", target.c_str(),
                 guidText.c_str(), Hex(r).c_str(), offset, count);
    return true;
}

bool Host::CheckUrl(Words& words) {
    const std::string target(words.Next());
    std::string& error = words.error;
    std::shared_ptr<Connection> keep;
    rma::IUnknown* object = Target(target, error, keep);
    if (object == nullptr) {
        return false;
    }
    rma::Held<rma::IRMAUrlCheckSink> check;
    if (object->QueryInterface(rma::kIidIRMAUrlCheckSink, check.out()) != rma::kOk || !check) {
        error = target + " has no URL check interface";
        return false;
    }
    // Any result from CompleteUrlCheck is only logged; the command fails only when the interface
    // is missing.
    const rma::Result r = check->CompleteUrlCheck(rma::kOk, nullptr);
    std::fprintf(log_, "urlcheck %s -> %s\n", target.c_str(), Hex(r).c_str());
    return true;
}

std::vector<std::string> Host::Shutdown() {
    // A second call does nothing and returns an empty list, so the destructor's call after an
    // explicit one logs nothing.
    if (shutDown_) {
        return {};
    }
    shutDown_ = true;
    std::map<int, std::shared_ptr<Connection>> open;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        // The map is swapped out under the lock and the connections are ended outside it.
        open.swap(connections_);
    }
    for (auto& [number, connection] : open) {
        EndConnection(*connection);
    }
    // The watches hold the plug-ins' watch responses; the server stops calling them first.
    registry_->ClearWatches();
    for (auto& plugin : plugins_) {
        if (rma::IRMAPlugin* object = plugin->object.get()) {
            // Same AddRef, reset, Release pattern as EndConnection: the logged count is what the
            // plug-in still holds on its own object.
            object->AddRef();
            plugin->object.reset();
            std::fprintf(log_, "release %s -> %" PRIu32 "\n", plugin->name.c_str(),
                         object->Release());
        }
    }
    // The context and registry are released before the tracker is asked, so they are listed only
    // if a plug-in still holds them.
    context_.reset();
    registry_.reset();
    std::vector<std::string> left = tracker_.Alive();
    if (left.empty()) {
        std::fputs("references left: none\n", log_);
    }
    for (const std::string& object : left) {
        std::fprintf(log_, "references left: %s\n", object.c_str());
    }
    return left;
}

}  // namespace streamhost
