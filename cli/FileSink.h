// Lists for an output file: kept until every script's is in, then saved to
// the file in one safe save, so that the file either holds everything or is
// as it was. Memory: the text itself, in blocks that are never copied as it
// grows.
#ifndef QUORRIN_CLI_FILESINK_H
#define QUORRIN_CLI_FILESINK_H

#include "ListSink.h"

#include <string>
#include <string_view>
#include <vector>

class FileSink final : public ListSink
{
public:
    explicit FileSink(const char* file) : m_file(file) {}

    void Begin() override;
    bool Text(std::string_view text) override;
    bool End() override { return true; }
    void Drop() override;
    bool Failed() const override { return false; }
    // Saves all that was put to the file; when it cannot, the file is as it
    // was.
    bool Finish() override;

private:
    const char* m_file;
    std::vector<std::string> m_blocks;
    std::size_t m_blocksAtBegin = 0; // where the script's list began
    std::size_t m_sizeAtBegin = 0;
};

#endif
