#pragma once
// The window programs' message-box handler: a real, modal, OK-only box.
void UseQtMessageBoxes();
