#include "sys/TextFieldSdl.h"

#include <SDL.h>

#include "sys/TextField.h"

namespace sys
{
namespace
{

class SdlKeyboard final : public Keyboard
{
  public:
    void startTextInput(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        SDL_Rect r{x, y, w, h};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    }
    void stopTextInput() override { SDL_StopTextInput(); }
    std::string clipboardText() override
    {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
};

// An IME composition is under way: its keys are not the field's.
bool composing = false;

} // namespace

Keyboard& sdlKeyboard()
{
    // Never destroyed: a field that still has the focus at exit resigns
    // through it.
    static SdlKeyboard* k = new SdlKeyboard;
    return *k;
}

bool handleTextFieldEvent(const SDL_Event& e)
{
    TextField* field = TextField::focused();
    if (!field)
    {
        composing = false;
        return false;
    }
    switch (e.type)
    {
    case SDL_TEXTEDITING:
        composing = e.edit.text[0] != '\0';
        return true;
    case SDL_TEXTINPUT:
        composing = false;
        field->insertText(e.text.text);
        return true;
    case SDL_KEYDOWN:
        if (composing)
            return true;
        switch (e.key.keysym.sym)
        {
        case SDLK_BACKSPACE:
            field->deleteBackward();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!e.key.repeat)
                field->pressReturn();
            break;
        case SDLK_ESCAPE:
            field->pressEscape();
            break;
        case SDLK_v:
            if (e.key.keysym.mod & KMOD_CTRL)
                field->paste();
            break;
        default:
            break; // letters come as text; every other key is the field's too
        }
        return true;
    default:
        return false;
    }
}

} // namespace sys
