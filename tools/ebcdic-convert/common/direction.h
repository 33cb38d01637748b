// The two ways ebcdic-convert converts.
#pragma once

enum class Direction { ToEbcdic, ToAscii };
