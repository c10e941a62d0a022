// Speed of the line editor per key: a key on a short line (the single-row
// echo) and on a full line of 254 characters drawn over 13 rows of 20
// columns (the change drawn by row and column), with the echo's size.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "shell/line_editor.h"

namespace {

// Types length characters, then measures Home and an insert at the start
// (every character after it moves) followed by Delete.
void insert_at_start(benchmark::State &state, int width, int length) {
    std::string echo;
    console_capture(&echo);
    editor = EditorState{};
    edit_set_prompt("0> ");
    editor.width = width;
    char line[256];
    LineEdit edit;
    edit_start(&edit, line, 255);
    for (int i = 0; i < length; i++) (void)edit_key(&edit, '1' + i % 9);
    (void)edit_key(&edit, key_insert);
    size_t bytes = 0;
    for (auto _ : state) {
        echo.clear();
        (void)edit_key(&edit, key_home);
        (void)edit_key(&edit, 'x');
        (void)edit_key(&edit, key_delete);
        bytes += echo.size();
    }
    state.counters["echo bytes per round"] = benchmark::Counter((double)bytes / (double)state.iterations());
    console_capture(nullptr);
}

void BM_ShortLine(benchmark::State &state) { insert_at_start(state, 80, 40); }
void BM_FullLineOver13Rows(benchmark::State &state) { insert_at_start(state, 20, 253); }
void BM_FullLineUnknownWidth(benchmark::State &state) { insert_at_start(state, 0, 253); }

BENCHMARK(BM_ShortLine);
BENCHMARK(BM_FullLineOver13Rows);
BENCHMARK(BM_FullLineUnknownWidth);

}  // namespace
