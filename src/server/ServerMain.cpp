// lanerun-server: the game's server (serve, the default), and the verifier of single runs (verify).
#include "server/Serve.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

// Parses the command line and hands over to one of three functions, whose result becomes the exit
// code. An exception they let out ends as a message on stderr and code 1.
int main(int argc, char** argv) {
    try {
        CLI::App app{
            "Lanerun's server: accounts, runs verified by replaying them, boards, the trusted clock and the "
            "web page. Without a subcommand it serves."};
        app.require_subcommand(0, 1);
        bool version = false;
        app.add_flag("--version", version, "Print the build identity of the runs this server replays");

        ServeOptions serve;
        addServeOptions(app, serve);
        auto* serveCmd = app.add_subcommand("serve", "Serve the API, the web page and verify runs (the default)");
        // The same options go on the app and on the subcommand and fill one struct, so they reach
        // runServe whether or not the word serve is given.
        addServeOptions(*serveCmd, serve);

        VerifyOptions verify;
        auto* verifyCmd = app.add_subcommand("verify", "Replay one run file and say whether its claim holds");
        verifyCmd->add_option("RUN", verify.runFile, "The run (JSON), as the game submits it");
        verifyCmd->add_flag("--worker", verify.worker,
                            "Be a verification worker: jobs as JSON lines on stdin, verdicts on stdout");
        verifyCmd->add_option("--config", verify.configFile, "Settings file (default: settings.json beside the binary)");

        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& e) {
            // CLI11 throws for --help too: exit prints the text and gives 0 for it, and a non-zero
            // code for a real error.
            return app.exit(e);
        }
        // Tested first, so --version wins over a subcommand.
        if (version) return printVersion();
        if (*verifyCmd) return runVerify(verify);
        return runServe(serve, argv[0]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lanerun-server: %s\n", e.what());
        return 1;
    }
}
