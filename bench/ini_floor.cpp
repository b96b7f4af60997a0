// The floor of a whole "INI" run: a minimal program that sends the same datagrams to the
// same simulator, reads one answer each, and makes the same key writes (replayed from the
// list the real run traced), with nothing else.
// Usage: ini_floor ADDRESS DATAGRAMS WRITES_FILE   (lines: file \t section \t key \t value)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ProfileStore.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const int datagrams = std::atoi(argv[2]);
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    timeval tv{0, 500000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9101);
    ::inet_pton(AF_INET, argv[1], &to.sin_addr);
    char answer[512];
    for (int i = 0; i < datagrams; ++i) {
        ::sendto(s, "Status?", 7, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (::recv(s, answer, sizeof answer, 0) <= 0) return 1;
    }
    ::close(s);
    const platform::ProfileStore profile;
    std::ifstream writes(argv[3]);
    std::string line;
    while (std::getline(writes, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
             start = tab + 1) {
            f.push_back(line.substr(start, tab - start));
        }
        f.push_back(line.substr(start));
        if (f.size() == 4) profile.WriteString(f[0], f[1], f[2], f[3]);
    }
    return 0;
}
