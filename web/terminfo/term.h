// The terminfo calls the terminal presenter makes, for a build without libtinfo (the web edition):
// answered from the built-in entry of one xterm-compatible terminal (web/terminfo.cpp).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The entry in use, as setupterm set it; null before, or after del_curterm.
typedef struct term TERMINAL;
extern TERMINAL* cur_term;

// Selects the built-in entry; only "xterm-256color" exists. 0 on success, -1 otherwise (with
// `*errret` 0 for an unknown terminal).
int setupterm(const char* term, int filedes, int* errret);
// A string capability; (char*)-1 when `name` is not a string capability, 0 when the entry lacks it.
char* tigetstr(const char* name);
// A flag: 1 set, 0 not set (or not a flag of this entry).
int tigetflag(const char* name);
// A number: its value, -1 when the entry lacks it, -2 when `name` is not a number.
int tigetnum(const char* name);
// `cap` with its parameters (whole numbers) filled in; needs no entry in use.
char* tiparm(const char* cap, ...);
// Leaves the entry: the capabilities are no longer answered.
int del_curterm(TERMINAL* terminal);

#ifdef __cplusplus
}
#endif
