// Whether a script's bytes are still those a scan was given: a mapped file
// that another program cuts short reads as zeros past its new end, and list
// text made of those zeros must never be handed on. ScanScript asks it on
// the calling thread once a stretch of list text is made and before any of
// it goes to the sink: once per chunk that has entries, once per batch of
// entries made as the chunk is delivered (where they did not fit its room),
// and before the footer.
#ifndef QUORRIN_CORE_WHOLESCRIPTCHECK_H
#define QUORRIN_CORE_WHOLESCRIPTCHECK_H

namespace quorrin
{

class WholeScriptCheck
{
public:
    virtual ~WholeScriptCheck() = default;
    // False once the script is known not to be whole, or cannot be checked;
    // the scan then stops and hands on nothing more.
    virtual bool StillWhole() = 0;
};

} // namespace quorrin

#endif
