#pragma once
// Our simulated streaming server: loads plug-in libraries, initialises them with a plug-in
// context, keeps a registry of named properties with watches, and drives player connections,
// all from commands, one per line. Its own lines (identifiers it assigned, answers it received,
// reference counts) go to the log; the plug-ins write to the process's standard streams.
#include <cstdio>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host_objects.h"
#include "rma/held.h"
#include "rma/rma_interfaces.h"

namespace streamhost {

struct HostOptions {
    std::vector<std::string> plugins;
    // Start without the "LiveConnections" property that a running server has.
    bool bareRegistry = false;
    // The registry's first identifier; later ones count up from it, past 0xFFFFFFFF to 1.
    std::uint32_t firstId = 1;
    // Initialise plug-ins with an empty context.
    bool nullContext = false;
    // Interfaces that the plug-in context does not offer.
    std::vector<rma::Guid> refused;
};

// What --help prints: the options and every command.
extern const char* const kUsage;

class Host {
public:
    Host(HostOptions options, std::FILE* log);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Loads every plug-in of the options, in order; a general plug-in is initialised at once.
    bool LoadPlugins(std::string& error);

    // Runs one command and then delivers the watch callbacks it caused (unless held). Commands
    // on different player connections may run on different threads at the same time.
    bool Execute(const std::string& line, std::string& error);
    // Runs every line; stops at the first bad one, which it logs with its line number.
    bool RunScript(std::istream& in);

    // Ends every connection and releases every plug-in object, then logs and returns the
    // server's objects that are still held ("label count"): references a plug-in kept.
    std::vector<std::string> Shutdown();

    Registry& registry() { return *registry_.get(); }

private:
    struct Plugin {
        std::string name;
        void* handle = nullptr;
        rma::CreateInstanceFn create = nullptr;
        bool playerConnectionSink = false;
        rma::Held<rma::IRMAPlugin> object;
    };
    struct SinkObject {
        Plugin* plugin = nullptr;
        rma::Held<rma::IRMAPlayerConnectionAdviseSink> sink;
        rma::Held<Response> response;
    };
    struct Connection {
        int number = 0;
        std::vector<std::unique_ptr<SinkObject>> objects;
    };

    bool LoadPlugin(const std::string& path, std::string& error);
    rma::IUnknown* ContextForPlugins();
    std::shared_ptr<Connection> Find(int number, std::string& error);
    void EndConnection(Connection& connection);
    // The object a "qi" or "urlcheck" names: "NAME" or "NAME@N".
    rma::IUnknown* Target(const std::string& target, std::string& error,
                          std::shared_ptr<Connection>& keep);

    // The commands, one each, given the words after the command's name.
    struct Words;
    bool Add(Words& words);
    bool Set(Words& words);
    bool Delete(Words& words);
    bool Hold(Words& words);
    bool StopHolding(Words& words);
    bool Connect(Words& words);
    bool Done(Words& words);
    bool RegistryId(Words& words);
    bool Url(Words& words);
    bool Begin(Words& words);
    bool Pause(Words& words);
    bool Stop(Words& words);
    bool QueryTarget(Words& words);
    bool CheckUrl(Words& words);
    // The open connection whose number the words name next.
    std::shared_ptr<Connection> NamedConnection(Words& words);
    // Calls `step` on every object of the connection the words name.
    bool EachSink(Words& words, rma::Result (rma::IRMAPlayerConnectionAdviseSink::*step)());

    HostOptions options_;
    std::FILE* log_;
    Tracker tracker_;
    rma::Held<Registry> registry_;
    rma::Held<Context> context_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::mutex connectionsMutex_;
    std::map<int, std::shared_ptr<Connection>> connections_;
    std::mutex holdMutex_;
    bool holding_ = false;
    bool shutDown_ = false;
};

}  // namespace streamhost
