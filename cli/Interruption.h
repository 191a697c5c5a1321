#pragma once

// Makes SIGINT, SIGTERM and SIGHUP end md4fw cleanly: the file being written under its temporary
// name is removed (every file already completed stays), one line goes to standard error, and the
// exit status is 128 plus the signal's number: 130, 143 and 129.
void EndCleanlyOnSignals(bool errIsTerminal);
