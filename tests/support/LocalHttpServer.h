// A tiny HTTP server on 127.0.0.1 for tests: answers every request with a fixed reply, optionally
// after a delay and with extra header lines (each ending in "\r\n"). It serves until destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

// Runs an accept loop on its own thread, handling one connection at a time, so a test can make
// real HTTP calls within its own process. The constructor listens before it starts the thread, so
// url() can be used as soon as construction ends. The thread records the request count and last
// request line for the test to read, and stop_ tells it to finish.
class LocalHttpServer {
public:
    LocalHttpServer(int status, std::string body, double delaySeconds = 0, std::string headers = {})
        : status_(status), body_(std::move(body)), delay_(delaySeconds), headers_(std::move(headers)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so several servers can run side by side;
        // getsockname then reads back the number for url().
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("LocalHttpServer: no loopback port to bind");
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        // Must come before the join, which would otherwise never return. The socket closes last
        // because the thread polls it until it ends.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }
    const std::string& lastRequestLine() const { return lastLine_; }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // Waits at most 50 ms, so stop_ is checked again even when no client comes.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            char buf[4096];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n > 0) {
                std::string req(buf, size_t(n));
                lastLine_ = req.substr(0, req.find("\r\n"));
            }
            // Counted before the delay, so a test can see a request whose reply is still held
            // back.
            ++requests_;
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(delay_);
            // Sleeps in 10 ms slices so that destruction need not sit out a long delay; the reply
            // is still sent.
            while (!stop_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                                      " X\r\nContent-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n" +
                                      headers_ + "\r\n" + body_;
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    int status_;
    std::string body_;
    double delay_;
    std::string headers_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::string lastLine_;
    std::thread thread_;
};
