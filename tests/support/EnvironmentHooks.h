// The test points of the core (TestHooks.h) ordered through the environment,
// for test builds of the programs and for test processes that start a save
// or a load in a child: linked in, the observer is set before main.
//   QUORRIN_TEST_READ_PAUSE=sized|loaded  stop at that moment of a read
//   QUORRIN_TEST_SAVE_PAUSE (any value)   stop once a new file has its first piece
//   QUORRIN_TEST_SAVE_PAUSE=in-place      stop once a file rewritten in place has it
//   QUORRIN_TEST_SAVE_NAMED (any value)   give a new file a name while it is written
//   QUORRIN_TEST_LIST_PAUSE (any value)   stop each time a piece of a list is handed on
//   QUORRIN_TEST_CHECK_FAILS=N            the Nth check that a mapped script is still
//                                         whole fails (EIO), that one only
// A stopped process goes on when continued (SIGCONT); on Windows, which
// cannot stop a process to continue it, it waits until it is ended.
#ifndef QUORRIN_TESTS_SUPPORT_ENVIRONMENTHOOKS_H
#define QUORRIN_TESTS_SUPPORT_ENVIRONMENTHOOKS_H

// Makes the environment's orders this process's observer again, after a
// test that set one of its own.
void WatchEnvironmentHooks();

#endif
