// Stand-in for the set-uid login helper in the login validator's tests. It checks no password:
// it follows a script from its environment, records every line it reads, and can misbehave the
// ways a real helper might (stall, never say "ready", close early, exit 99).
//
// STANDIN_SCRIPT  steps separated by '|', run in order; the end of the script exits 0:
//   say:TEXT  write TEXT and a line feed    raw:TEXT  write TEXT (with \n for line feeds)
//   read      read one line and record it   echo      answer "user verification:failed " and
//   pause     sleep 100 ms                             the last line read
//   stall     sleep until killed            noterm    ignore SIGTERM from here on
//   close     close standard input and output
//   unsuid    clear the set-user-id bit of this program's own file
//   exit:N    exit with status N
// STANDIN_RECORD  file the lines read are appended to, each as it arrived (line feed included)
// STANDIN_REPORT  file told, at the start, which descriptors above standard error are open and
//                 which signals are blocked and ignored (hexadecimal masks of /proc/self/status)
// STANDIN_PIDFILE file told this process's id at the start
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string lastLine;

void writeAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t w = write(fd, s.data() + done, s.size() - done);
        if (w <= 0) return;
        done += static_cast<std::size_t>(w);
    }
}

void appendTo(const char* variable, const std::string& text) {
    const char* path = std::getenv(variable);
    if (path == nullptr) return;
    std::ofstream(path, std::ios::app | std::ios::binary) << text;
}

// One line of standard input, byte by byte so nothing after its line feed is taken.
void readLine() {
    std::string line;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1) {
        line += c;
        if (c == '\n') break;
    }
    appendTo("STANDIN_RECORD", line);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lastLine = line;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string statusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    return "?";
}

void report() {
    if (std::getenv("STANDIN_REPORT") == nullptr) return;
    std::string fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        // The directory listing's own descriptor is the one the iterator holds open.
        if (fd > 2 && std::filesystem::read_symlink(entry.path()).string().find("/proc/") == std::string::npos)
            fds += " " + std::to_string(fd);
    }
    appendTo("STANDIN_REPORT", "fds:" + fds + "\nblocked: " + statusField("SigBlk") + "\nignored: " +
                                   statusField("SigIgn") + "\n");
}

}  // namespace

int main() {
    if (const char* pidFile = std::getenv("STANDIN_PIDFILE")) std::ofstream(pidFile) << getpid() << "\n";
    report();
    const char* script = std::getenv("STANDIN_SCRIPT");
    std::string rest = script != nullptr ? script : "";
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        const std::string step = rest.substr(0, bar);
        rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
        const std::size_t colon = step.find(':');
        const std::string verb = step.substr(0, colon);
        const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
        if (verb == "say") {
            writeAll(STDOUT_FILENO, arg + "\n");
        } else if (verb == "raw") {
            writeAll(STDOUT_FILENO, unescape(arg));
        } else if (verb == "read") {
            readLine();
        } else if (verb == "echo") {
            writeAll(STDOUT_FILENO, "user verification:failed " + lastLine + "\n");
        } else if (verb == "pause") {
            usleep(100000);
        } else if (verb == "stall") {
            for (;;) pause();
        } else if (verb == "noterm") {
            signal(SIGTERM, SIG_IGN);
        } else if (verb == "close") {
            close(STDIN_FILENO);
            close(STDOUT_FILENO);
        } else if (verb == "unsuid") {
            const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
            struct stat st {};
            if (stat(self.c_str(), &st) == 0) chmod(self.c_str(), st.st_mode & 07777 & ~S_ISUID);
        } else if (verb == "exit") {
            return std::atoi(arg.c_str());
        } else {
            std::fprintf(stderr, "stand-in helper: unknown step '%s'\n", step.c_str());
            return 2;
        }
    }
    return 0;
}
