// Where quorrin-commands' lists go: to standard output, each script's list
// as it is made; or, with an output file, kept until all are in and then
// saved to the file in one safe save, so that the file either holds
// everything or is as it was.
//
// Memory: on standard output a buffer of 256 KiB; with an output file the
// text itself, in blocks that are never copied as it grows.
#ifndef QUORRIN_CLI_LISTSINK_H
#define QUORRIN_CLI_LISTSINK_H

#include "TriggerScanner.h"

#include <string>
#include <string_view>
#include <vector>

class ListSink : public quorrin::CommandSink
{
public:
    // file: the output file, or nullptr for standard output.
    explicit ListSink(const char* file);

    // A script's list begins; its text comes through Text.
    void Begin();
    // The next piece of the list. False once standard output could not
    // take it (reported); Failed() then tells.
    bool Text(std::string_view text) override;
    // The script's list is complete: on standard output, written out, so
    // that a later script's failure on standard error comes after it. False
    // when standard output could not take it (reported).
    bool End();
    // The script's list is void: with an output file, all it put is
    // forgotten; on standard output, what is not written yet.
    void Drop();
    bool Failed() const { return m_failed; }

    // Saves all that was put to the output file. False when it could not be
    // saved (reported); the file is then as it was.
    bool Save() const;

private:
    bool Write(std::string_view text);

    const char* m_file;
    bool m_failed = false;
    std::string m_pending;             // standard output's
    std::vector<std::string> m_blocks; // the output file's
    std::size_t m_blocksAtBegin = 0;   // where the script's list began
    std::size_t m_sizeAtBegin = 0;
};

#endif
