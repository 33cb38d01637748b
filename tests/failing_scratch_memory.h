// Scratch memory for the export logic that a test can make run out.
#pragma once

// While set, every allocation fails.
void FailScratchAllocations(bool fail);
// Allocations asked for since the program started.
int ScratchRequests();
