#include "finance/tvm_commands.h"

// Not built yet: the finance issue fills these in.
void command_n() {}
void command_i() {}
void command_pv() {}
void command_pmt() {}
void command_fv() {}
void command_cf() {}
void command_pf() {}
void command_cd() {}
void command_be() {}
void command_clrf() {}
