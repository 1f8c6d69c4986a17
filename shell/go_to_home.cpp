/*
 * Loads the Home scene, whichever screen the button sits on.
 */
#include "shell/go_to_home.hpp"

#include "platform/engine/engine.hpp"

void GoToHome::OnClickHomeButton() { gameObject().engine().LoadScene("Home"); }
