/*
 * The validator mends input instead of refusing it: text that OneLineText would change is replaced
 * by the result, and the cursor is drawn back if past its end.
 */
#include "widgetkit/OneLineEdit.h"

#include "records/RecordLine.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class OneLineValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        const QString cleaned = OneLineText(input);
        if (cleaned != input) {
            input = cleaned;
            pos = qMin(pos, int(input.size()));
        }
        return Acceptable;
    }
};

} // namespace

void keepOneLine(QLineEdit* edit)
{
    edit->setValidator(new OneLineValidator(edit));
}
