// A temporary folder of a test's own, removed with everything in it when the
// test ends, and small helpers to put bytes in and out of files. Paths are
// UTF-8, as the program takes them (on POSIX, the file system's bytes).
#ifndef QUORRIN_TESTS_TESTFILES_H
#define QUORRIN_TESTS_TESTFILES_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class TempDir
{
public:
    TempDir()
    {
#ifdef _WIN32
        // No mkdtemp: a name of its own, made only when it is new.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt)
        {
            const std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                                    ("quorrin-test-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error))
                m_path = candidate;
        }
        if (m_path.empty())
            ADD_FAILURE() << "cannot make a temporary folder";
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorrin-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a temporary folder";
        m_path = pattern;
#endif
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const
    {
        return m_path;
    }
    std::string operator/(const std::string& name) const
    {
        return (m_path / std::filesystem::u8path(name)).u8string();
    }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = *this / name;
        std::ofstream(std::filesystem::u8path(path), std::ios::binary) << bytes;
        return path;
    }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text whose lines end in LF as the program writes it to a file or to
// standard output: with the platform's line ends, CR LF on Windows.
inline std::string AsWritten(std::string text)
{
#ifdef _WIN32
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 2))
        text.insert(lf, 1, '\r');
#endif
    return text;
}

#endif
