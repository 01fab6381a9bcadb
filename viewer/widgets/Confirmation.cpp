/*
 * Asks a catalog-worded question and blocks until it is answered.
 */
#include "viewer/widgets/Confirmation.h"

#include "viewer/widgets/CatalogText.h"

#include <QMessageBox>

bool confirm(QWidget *parent, std::u16string_view titleKey, std::u16string_view textKey) {
    QMessageBox box(QMessageBox::Question, catalogText(titleKey), catalogText(textKey),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    // Dismissing the box without Yes counts as a refusal.
    return box.exec() == QMessageBox::Yes;
}
