#include <cstring>
#include <iostream>
#include <string_view>

namespace {

constexpr const char* kUsage = "Usage: tallyrate-cli COMMAND [OPTIONS]\n"
                               "\n"
                               "Tallyrate's computations without the desktop program.\n"
                               "\n"
                               "Options:\n"
                               "  --help      show this help and exit\n"
                               "  --version   show the version and exit\n";

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (arg == "--version") {
        std::cout << "tallyrate-cli " << TALLYRATE_VERSION << '\n';
        return 0;
    }
    std::cerr << "tallyrate-cli: unknown command \"" << arg << "\"\n";
    return 2;
}
