// Named sessions: the stack, the registers and the settings kept between runs
// in $XDG_STATE_HOME/numbra/sessions/NAME/ (by default
// ~/.local/state/numbra/sessions/NAME/), saved after every input line so that
// a crash or a full disk loses at most the line in progress.
//
// The session folder (mode 0700, locked while a numbra uses it) holds
//   STACK.VAR, REG.VAR  the record files, in their usual format;
//   settings            a text file, one "name value" pair a line after the
//                       line "numbra session 1": precision, sci_mode,
//                       fix_decimals, CF, PF, cd_mode, be_mode, stack_top;
//                       replaced atomically (settings.tmp, fsync, rename);
//   journal             the rollback journal of the line in progress
//                       (store/record_journal.h), empty between lines.
// Files are created mode 0600. A file that is not what the session wrote
// (wrong header or record size, a length that does not match its header, an
// unreadable settings file) is refused and left as it is.
#pragma once
#include <string>

// A name may be used for a session: not empty, at most 100 characters, no
// '/', no "..", no leading '.', no control characters.
bool session_name_valid(const std::string &name);

// Opens (or creates) the session: rolls back a line left unfinished by a
// crash, checks the files, opens the record files as stack_file and
// register_file and restores the settings. 0 with a line on standard error
// when the session is in use, damaged or cannot be created.
[[nodiscard]] int session_open(const char *name);

// True while a session is open.
bool session_is_open();

// Around every input line. session_line_end saves the line (caches written
// back, settings replaced if they changed, journal emptied) or, when the line
// met a disk error or cannot be saved, puts the session back as it was before
// the line and says so. 0 when even that failed: the run must end (the next
// start rolls the line back).
void session_line_begin();
[[nodiscard]] int session_line_end(bool disk_error);

// Closes the record files and unlocks the session, which stays on disk.
void session_close();

// --sessions: prints one line for each saved session (name, stack depth,
// bytes on disk); the exit status.
int list_sessions();

// --delete-session NAME: removes the session's files and its folder; the
// exit status (1 with a line on standard error when it is missing or in use).
int delete_session(const char *name);
