// What the process settles before the toolkit starts, so that the window's
// own needs stay small and predictable when memory is short.
//
// Promises: called once, first thing in main, it changes nothing the user
// sees; a setting the user has made in the environment is kept.
#ifndef QUORRIN_APP_TOOLKITPROCESS_H
#define QUORRIN_APP_TOOLKITPROCESS_H

void PrepareProcessForToolkit();

#endif
