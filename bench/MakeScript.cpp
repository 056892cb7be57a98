// quorrin-bench-script SHAPE MIB OUT: writes a generated script of one of the
// benchmark shapes to a file, for timing the command-line tool against grep.
#include "ScriptShapes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

int Usage()
{
    std::fputs("usage: quorrin-bench-script dense|sparse|nomsg|mixed MIB OUT\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Usage();
    quorrin::bench::ScriptShape shape{};
    char* end = nullptr;
    const unsigned long mib = std::strtoul(argv[2], &end, 10);
    if (!quorrin::bench::ParseShape(argv[1], shape) || *end != '\0' || mib == 0 || mib > 4096)
        return Usage();

    const std::string script = quorrin::bench::MakeScript(shape, mib * quorrin::bench::kMiB);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out)
    {
        std::fprintf(stderr, "quorrin-bench-script: %s: %s\n", argv[3], std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(script.data(), 1, script.size(), out) == script.size();
    if (std::fclose(out) != 0 || !written)
    {
        std::fprintf(stderr, "quorrin-bench-script: %s: %s\n", argv[3], std::strerror(errno));
        static_cast<void>(std::remove(argv[3]));
        return 1;
    }
    return 0;
}
