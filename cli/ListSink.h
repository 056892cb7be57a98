// Where quorrin-commands' lists go, script after script: standard output
// (StdoutSink.h) or an output file (FileSink.h).
#ifndef QUORRIN_CLI_LISTSINK_H
#define QUORRIN_CLI_LISTSINK_H

#include "TriggerScanner.h"

#include <memory>

class ListSink : public quorrin::TextSink
{
public:
    // A script's list begins; its text comes through Text.
    virtual void Begin() = 0;
    // The script's list is complete. False when it could not be written
    // (reported).
    virtual bool End() = 0;
    // The script's list is void: what it put and is not written yet is
    // forgotten.
    virtual void Drop() = 0;
    // Whether text could not be written (reported); Text then returns false.
    virtual bool Failed() const = 0;
    // Every script's list is in. False when they could not be kept
    // (reported).
    virtual bool Finish() = 0;
};

// To the output file when there is one, else to standard output.
std::unique_ptr<ListSink> MakeListSink(const char* outputFile);

#endif
