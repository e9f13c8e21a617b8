#pragma once

class QLineEdit;

// Keeps what the user types or pastes into edit on one line and free of the record characters
// (OneLineText), so the field shows exactly what will be stored.
void keepOneLine(QLineEdit* edit);
