// Where quorrin-commands' lists go: to standard output, each script's list
// as soon as it is complete; or, with an output file, kept until all are in
// and then saved to the file in one safe save, so that the file either holds
// everything or is as it was.
#ifndef QUORRIN_CLI_LISTSINK_H
#define QUORRIN_CLI_LISTSINK_H

#include <string>
#include <vector>

class ListSink
{
public:
    // file: the output file, or nullptr for standard output.
    explicit ListSink(const char* file) : m_file(file) {}

    // One script's list, in pieces that follow one another. False when
    // standard output could not take it (reported).
    bool Put(std::vector<std::string> pieces);

    // Saves all that was put to the output file. False when it could not be
    // saved (reported); the file is then as it was.
    bool Save() const;

private:
    const char* m_file;
    std::vector<std::string> m_kept;
};

#endif
