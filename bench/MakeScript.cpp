// quorrin-bench-script SHAPE SIZE OUT: writes a generated script of one of the
// benchmark shapes to a file, for timing the command-line tool against grep.
// SIZE is in MiB, or in KiB with a K after it (22K: the size of the scripts
// people have).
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
    std::fputs("usage: quorrin-bench-script dense|sparse|nomsg|mixed MIB|KIBK OUT\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Usage();
    quorrin::bench::ScriptShape shape{};
    char* end = nullptr;
    const unsigned long count = std::strtoul(argv[2], &end, 10);
    const bool kib = *end == 'K';
    if (!quorrin::bench::ParseShape(argv[1], shape) || *(kib ? end + 1 : end) != '\0' ||
        count == 0 || count > (kib ? 4096 * 1024 : 4096))
        return Usage();

    const std::size_t unit = kib ? 1024 : quorrin::bench::kMiB;
    const std::string script = quorrin::bench::MakeScript(shape, count * unit);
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
