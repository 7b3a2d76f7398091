/*
 * Starts programs without a shell and turns the game's printed lines into state that a test can
 * wait on. Output flows from the pipe into m_pending, is cut into lines by readLine, is recorded
 * by take, and only then reaches the condition given to waitFor, so a condition can rely on the
 * button list and press counts being up to date for its line. Nothing reads in the background: the
 * state moves on only while a wait or stop() is running. Clicks and typing go out through separate
 * xdotool processes, which find the X server through the DISPLAY of this process.
 */
#include "tests/app/WindowDriver.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

extern char** environ;

namespace app::test {

namespace {

// Builds the null-terminated array that the spawn calls expect. The pointers lead into `strings`,
// which must outlive the call and stay unchanged until then.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

bool startsWith(const std::string& line, std::string_view prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

int runProgram(const std::vector<std::string>& argv) {
    std::vector<std::string> copy = argv;
    std::vector<char*> args = pointers(copy);
    pid_t pid = 0;
    // The spawn calls return an error number and do not report through errno, so the test is
    // against 0.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal handled in this process can interrupt the wait; the child is still there to be
        // collected, so the wait is repeated.
        if (errno != EINTR) return -1;
    }
    // A program ended by a signal has no exit status and gives -1, the same as one that could not
    // be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

VirtualDisplay::VirtualDisplay(int width, int height) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    // Xvfb picks a free display number and writes it to the descriptor given by -displayfd.
    std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0",
                                  std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
    std::vector<char*> args = pointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps the write end under the same number, which is the one passed after
    // -displayfd; only the read end is closed for it.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, Xvfb holds the write end, so if it dies early the read below ends at
    // once and does not sit out the 30 seconds.
    close(pipeEnds[1]);
    std::string number;
    char c = 0;
    pollfd fd{pipeEnds[0], POLLIN, 0};
    while (m_pid > 0 && poll(&fd, 1, 30000) > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeEnds[0]);
    // The digits before the newline become the name, so "99\n" gives ":99". With no digits the
    // name stays empty, which callers take as a failed start.
    if (!number.empty()) m_display = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

WindowDriver::WindowDriver(const std::string& binary, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected; the game's standard error still goes where the test's
    // own goes.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);

    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> argPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argPointers.data(), envPointers.data()) == 0) {
        m_pid = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The read end reports end of file only when no write end is open, so keeping this one would
    // hide the game's exit from readLine.
    close(pipeEnds[1]);
    m_out = pipeEnds[0];
}

WindowDriver::~WindowDriver() {
    stop();
    if (m_out >= 0) close(m_out);
}

bool WindowDriver::readLine(std::string& line, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Lines already buffered are handed out before the deadline is looked at, since one read
        // may bring several lines, or part of one that the next read completes.
        const auto newline = m_pending.find('\n');
        if (newline != std::string::npos) {
            line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_out < 0) return false;
        pollfd fd{m_out, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t got = read(m_out, buffer, sizeof buffer);
        if (got <= 0) return false;  // the game closed its output: it has exited
        m_pending.append(buffer, static_cast<std::size_t>(got));
        m_transcript.append(buffer, static_cast<std::size_t>(got));
    }
}

void WindowDriver::take(const std::string& line) {
    if (line == "ui buttons") {
        // A new list is gathered on the side and replaces m_buttons only at "ui end", so button()
        // and click() never work from half a list.
        m_collecting.clear();
    } else if (line == "ui end") {
        m_buttons = m_collecting;
    } else if (startsWith(line, "ui button ")) {
        // Skips the 10 characters of the prefix. "ui button 10 20 101 40 Save Name" gives x 10, y
        // 20, width 101 and height 40; the rest of the line is the name, so it may hold spaces.
        std::istringstream in(line.substr(10));
        ShownButton b;
        std::string name;
        in >> b.x >> b.y >> b.width >> b.height;
        std::getline(in >> std::ws, name);
        m_collecting[name] = b;
    } else if (startsWith(line, "ui pressed ")) {
        ++m_presses[line.substr(11)];
    }
}

bool WindowDriver::waitFor(const std::function<bool(const std::string&)>& done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (readLine(line, deadline)) {
        take(line);
        if (done(line)) return true;
    }
    return false;
}

bool WindowDriver::waitForScene(const std::string& name) {
    return waitFor([&](const std::string& line) { return line == "scene " + name; });
}

bool WindowDriver::waitForButton(const std::string& name) {
    if (m_buttons.count(name) != 0) return true;
    // m_buttons changes only at "ui end", so no other line can make the answer true.
    return waitFor([&](const std::string& line) { return line == "ui end" && m_buttons.count(name) != 0; });
}

std::optional<ShownButton> WindowDriver::button(const std::string& name) const {
    auto it = m_buttons.find(name);
    if (it == m_buttons.end()) return std::nullopt;
    return it->second;
}

bool WindowDriver::clickAt(int x, int y) {
    return runProgram({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}) == 0;
}

bool WindowDriver::click(const std::string& name) {
    if (!waitForButton(name)) return false;
    const ShownButton b = *button(name);
    return clickAt(b.centreX(), b.centreY());
}

bool WindowDriver::typeText(const std::string& text) {
    return runProgram({"xdotool", "type", "--delay", "40", text}) == 0;
}

int WindowDriver::pressCount(const std::string& name) const {
    auto it = m_presses.find(name);
    return it == m_presses.end() ? 0 : it->second;
}

int WindowDriver::stop() {
    if (m_pid <= 0) return -1;
    // SIGTERM goes first: the drain below ends when the game closes its output, and without the
    // signal it would run to its timeout.
    kill(m_pid, SIGTERM);
    // Drain what is left so the game never blocks on a full pipe while it shuts down.
    waitFor([](const std::string&) { return false; }, std::chrono::seconds(30));
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) break;
    }
    // Marks the game as collected. The destructor calls stop() again, and this keeps it from
    // signalling a process id that may by then belong to another program.
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace app::test
