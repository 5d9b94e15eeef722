#pragma once
// The named functions the game lets other machines call here, with the way
// each may travel: one table for the whole logic.

class NetFunctionList;

void AllowGameCalls(NetFunctionList& list);
