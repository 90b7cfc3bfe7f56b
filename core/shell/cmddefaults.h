// The line style, colour, font and hatch pattern registered for a command
// id in the settings (the customisation's command list) become current when
// the command starts.
#pragma once

// Each of the four that the entry of the id does not leave (-1) is made
// current, in the order line style, colour, font, pattern; an id without an
// entry changes nothing. The gradation window closes in every case. 1.
int APP_ApplyCommandDefaults(short id);
