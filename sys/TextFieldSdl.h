#pragma once
// SDL's keyboard events onto the text field that has the focus.

union SDL_Event;

namespace sys
{

// Hands a text, composition or key-down event to the focused field: typed
// and committed text, Backspace, Return, Escape and Ctrl+V (a paste). While
// an IME composes, its keys are its own and nothing reaches the field until
// the composition is committed. True when a field took the event, which
// then goes nowhere else; with no focused field nothing is taken.
bool handleTextFieldEvent(const SDL_Event& e);

} // namespace sys
