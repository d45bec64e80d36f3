// src/server/Serve.h: the commands of lanerun-server: serve and verify.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

struct ServeOptions {
    std::string listen = "127.0.0.1";
    int port = 8090;         // 0: any free port (the log's "listening" line and --port-file say which)
    std::string portFile;    // written with the port once listening
    std::string dataDir;     // the SQLite database's folder (default: $XDG_DATA_HOME/lanerun-server)
    std::string database;    // postgresql://...; empty: SQLite in the data dir
    std::string webDir;      // the built web page to serve; empty: none
    std::string configFile;  // the game's settings, for the replays
    int workers = -1;        // -1: one per core; 0: none (this process only takes requests)
    int threads = 16;        // request threads
    std::vector<std::string> acceptBuilds;
    int leaseSeconds = 60;
    int graceSeconds = 20;
    int requestsPerMinutePerAddress = 1200;
    int writesPerMinutePerAccount = 30;
    int accountsPerHourPerAddress = 20;
    bool trustForwardedFor = false;
    int tidyMinutes = 10;
};

struct VerifyOptions {
    std::string runFile;
    std::string configFile;
    bool worker = false;
};

void addServeOptions(CLI::App& cmd, ServeOptions& o);
int runServe(const ServeOptions& o, const char* argv0);
int runVerify(const VerifyOptions& o);
int printVersion();
