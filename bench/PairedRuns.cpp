// quorrin-bench-pair [--cores LIST] [--runs N] [--cold SCRIPT] [--yardstick-out OUT2]
//                    OUT -- COMMAND... --vs YARDSTICK...
// Times two commands run in turn, A B A B ..., each whole process from its
// start to its exit, with its standard output going to a fresh OUT (removed
// before each run, as the other timings do; the yardstick's to OUT2 when
// given, /dev/null say, which is left as it is) and its standard input
// empty; prints the median of each and the median of the ratios pair by
// pair, which stays meaningful on a machine whose speed drifts during the
// runs. A process of a millisecond is timed without a shell in between.
// --cores pins this process, and so both commands, to those processors (as
// taskset -c). --cold drops SCRIPT's pages from the page cache before each
// run and checks that none stayed (as fincore would show), so that both
// read it from disk.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

int Usage()
{
    std::fputs("usage: quorrin-bench-pair [--cores LIST] [--runs N] [--cold SCRIPT] "
               "[--yardstick-out OUT2] OUT -- COMMAND... --vs YARDSTICK...\n",
               stderr);
    return 2;
}

bool Pin(const char* list)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    for (const char* at = list; *at;)
    {
        char* end = nullptr;
        const long first = std::strtol(at, &end, 10);
        long last = first;
        if (end == at || first < 0 || first >= CPU_SETSIZE)
            return false;
        if (*end == '-')
        {
            at = end + 1;
            last = std::strtol(at, &end, 10);
            if (end == at || last < first || last >= CPU_SETSIZE)
                return false;
        }
        for (long core = first; core <= last; ++core)
            CPU_SET(core, &cores);
        at = *end == ',' ? end + 1 : end;
        if (*end && *end != ',')
            return false;
    }
    return sched_setaffinity(0, sizeof cores, &cores) == 0;
}

// Whether none of the file's pages is in memory.
bool NoneResident(int fd, std::size_t size)
{
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return false;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + page - 1) / page);
    const bool none = mincore(map, size, resident.data()) == 0 &&
                      std::none_of(resident.begin(), resident.end(),
                                   [](unsigned char r) { return (r & 1) != 0; });
    munmap(map, size);
    return none;
}

// Drops the file's pages and checks that none stayed; false when some did.
// Pages that another processor has just taken in are let go of a moment
// later, so the drop is asked again a few times.
bool DropPages(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info = {};
    bool none = false;
    if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0)
    {
        // Only pages written out can be dropped.
        static_cast<void>(fdatasync(fd));
        for (int attempt = 0; attempt < 100 && !none; ++attempt)
        {
            if (attempt > 0)
                usleep(1000);
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            none = NoneResident(fd, static_cast<std::size_t>(info.st_size));
        }
    }
    if (fd >= 0)
        close(fd);
    return none;
}

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run's wall time in seconds, or a negative number when it could not
// start or failed (exit status 1, no command found, counts as success).
double TimeOnce(std::vector<char*>& command, const char* out)
{
    struct stat info = {};
    if (stat(out, &info) != 0 || S_ISREG(info.st_mode))
        static_cast<void>(unlink(out));
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const double start = Now();
    pid_t child = 0;
    const int error = posix_spawnp(&child, command[0], &files, nullptr, command.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0)
    {
        std::fprintf(stderr, "quorrin-bench-pair: %s: %s\n", command[0], std::strerror(error));
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    const double took = Now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
    {
        std::fprintf(stderr, "quorrin-bench-pair: %s failed\n", command[0]);
        return -1;
    }
    return took;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    int at = 1;
    int runs = 60;
    const char* cold = nullptr;
    const char* yardstickOut = nullptr;
    for (; at + 1 < argc && argv[at][0] == '-' && argv[at][1] == '-'; at += 2)
    {
        if (std::strcmp(argv[at], "--cores") == 0)
        {
            if (!Pin(argv[at + 1]))
            {
                std::fprintf(stderr, "quorrin-bench-pair: cannot run on %s\n", argv[at + 1]);
                return 2;
            }
        }
        else if (std::strcmp(argv[at], "--runs") == 0)
            runs = static_cast<int>(std::strtol(argv[at + 1], nullptr, 10));
        else if (std::strcmp(argv[at], "--cold") == 0)
            cold = argv[at + 1];
        else if (std::strcmp(argv[at], "--yardstick-out") == 0)
            yardstickOut = argv[at + 1];
        else
            return Usage();
    }
    if (at + 2 >= argc || std::strcmp(argv[at + 1], "--") != 0 || runs < 1)
        return Usage();
    const char* out = argv[at];
    const char* outB = yardstickOut ? yardstickOut : out;
    std::vector<char*> a;
    std::vector<char*> b;
    for (int i = at + 2; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--vs") == 0 && b.empty() && a.size() > 0)
        {
            b.assign(argv + i + 1, argv + argc);
            break;
        }
        a.push_back(argv[i]);
    }
    if (a.empty() || b.empty())
        return Usage();
    a.push_back(nullptr);
    b.push_back(nullptr);

    // Warm-up: the programs and the script in the page cache.
    for (int i = 0; i < 3; ++i)
        if (TimeOnce(a, out) < 0 || TimeOnce(b, outB) < 0)
            return 1;
    std::vector<double> timesA;
    std::vector<double> timesB;
    std::vector<double> ratios;
    const auto drop = [cold] {
        if (cold && !DropPages(cold))
        {
            std::fprintf(stderr, "quorrin-bench-pair: %s: its pages stay in memory\n", cold);
            return false;
        }
        return true;
    };
    for (int i = 0; i < runs; ++i)
    {
        if (!drop())
            return 1;
        const double ta = TimeOnce(a, out);
        if (!drop())
            return 1;
        const double tb = TimeOnce(b, outB);
        if (ta < 0 || tb < 0)
            return 1;
        timesA.push_back(ta);
        timesB.push_back(tb);
        ratios.push_back(ta / tb);
    }
    std::printf("%.3f %.3f %.3f\n", Median(timesA) * 1000, Median(timesB) * 1000, Median(ratios));
    return 0;
}
