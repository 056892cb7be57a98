// What -r makes of a folder: every *.ipt file below it, at any depth, in
// byte order of their paths, so that the same tree is always listed the
// same way. Symbolic links to folders are not followed (a link may lead back
// up the tree); a link to a file stands for that file.
#ifndef QUORRIN_CLI_SCRIPTFOLDERS_H
#define QUORRIN_CLI_SCRIPTFOLDERS_H

#include <string>
#include <vector>

struct FoundScript
{
    std::string path;  // a script, or a folder that could not be read
    std::string error; // why that folder could not be read; empty for a script
};

// Whether path is a folder, following links.
bool IsFolder(const std::string& path);

// The scripts below folder and, in their place in the order, the folders
// below it that could not be read.
std::vector<FoundScript> ScriptsBelow(const std::string& folder);

#endif
