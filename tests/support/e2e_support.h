// Running the real numbra program for end-to-end tests: piped input in a
// fresh temporary directory, with standard output, standard error, the exit
// status and what was left in the directory collected.
#pragma once
#include <string>
#include <vector>

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;          // exit status, or 128 + signal
    bool files_left = false;  // STACK.VAR or REG.VAR still in the directory
};

// Runs numbra with the given standard input and arguments in a new temporary
// directory (removed afterwards) and waits at most timeout_seconds.
RunResult run_numbra(const std::string &input, const std::vector<std::string> &args = {}, int timeout_seconds = 60);

// One case of a transcript file: the input lines and the expected output
// after the banner and the first empty line.
struct TranscriptCase {
    std::string file;
    std::string name;
    int line = 0;
    std::string input;
    std::string expected;
};

// Reads every case of every tests/data/transcripts/*.txt file.
//
// A file is a series of cases, each opened by a line "=== name". The body is
// exactly what the calculator prints after its banner and first empty line:
// prompt lines "N> text" give the input lines (text), everything else is
// output. A last prompt line with no text is the prompt at which the input
// ended. The marker of a bad number is written as U+25C4 (a left-pointing
// triangle). Lines starting with "#" before the first case are comments.
std::vector<TranscriptCase> load_transcripts();

// The output of a run with the banner and the first empty line removed and the
// entry-error marker byte shown as in the transcript files.
std::string transcript_of(const std::string &out);

#include <ostream>
inline void PrintTo(const TranscriptCase &c, std::ostream *os) { *os << c.file << ":" << c.line << " " << c.name; }

// A numbra process kept running, for tests that act while it waits at a
// prompt (signals, a second instance, the record files on disk).
struct RunningNumbra {
    int pid = -1;
    int in = -1;         // its standard input (write end)
    int out = -1;        // its standard output (read end)
    int err = -1;        // its standard error (read end)
    std::string output;  // everything read from standard output so far
};

// Starts numbra in directory dir with pipes on all three streams; a
// file_size_limit of 0 or more is set as RLIMIT_FSIZE in the child before exec.
RunningNumbra start_numbra(const std::string &dir, const std::vector<std::string> &args = {},
                           long long file_size_limit = -1);
// Reads standard output until it contains text (from the start); false on time-out or end.
bool wait_for_output(RunningNumbra &p, const std::string &text, int timeout_ms = 10000);
// Writes to its standard input.
void send_input(RunningNumbra &p, const std::string &text);
// Closes its input, waits for it to end (killing it after timeout_ms) and
// returns the exit status (128 + signal when killed by one); collects stderr.
int finish_numbra(RunningNumbra &p, std::string *err = nullptr, int timeout_ms = 10000);

// A new empty temporary directory, and its removal.
std::string new_temp_dir();
void remove_temp_dir(const std::string &dir);
bool path_exists(const std::string &path);

// The whole content of a file, "" when it cannot be read.
std::string read_file(const std::string &path);

// Runs a shell command; returns what it wrote to standard output and
// standard error, with its exit status in *status.
std::string output_of(const std::string &command, int *status);
