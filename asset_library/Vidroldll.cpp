#include "Vidroldll.h"

#include "LibForm.h"
#include "ModVidroldll.h"

#include "platform/ado/Connection.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Members.h"

#include <QPointer>
#include <optional>
#include <stdexcept>

// The class keeps nothing of its own: what it is given goes into the
// library's module state, shared by every instance, form and routine.
//
// Show(FormNev, PubPropertyName, PubPropertyValue, ParamX):
//  - PubPropertyName empty: calls the form's method named by the text of
//    PubPropertyValue with ParamX ("show" with 1 shows it modally);
//  - PubPropertyValue exactly "VbGet": reads the property PubPropertyName
//    into PubPropertyValue;
//  - otherwise: assigns PubPropertyValue to the property.
// The form is looked up among the loaded forms by name, letter case
// ignored, and loaded when none matches. Every failure is shown in a
// "Hiba!" box and gives false; nothing is thrown to the caller.

Vidroldll::Vidroldll()
{
    ModVidroldll::computeLocaleCharacters();
}

Vidroldll::~Vidroldll() = default;

void Vidroldll::setConnection(ado::Connection* c)
{
    ModVidroldll::state().AktKapcsolat = c;
    if (c && ModVidroldll::state().AktKezeloid != 0)
        c->setOperatorId(ModVidroldll::state().AktKezeloid);
    // Reports carry the company name of the database handed over.
    ModVidroldll::VallalatnevBetoltes();
}

ado::Connection* Vidroldll::connection() const
{
    return ModVidroldll::state().AktKapcsolat;
}

void Vidroldll::setKezeloid(qint32 k)
{
    ModVidroldll::state().AktKezeloid = k;
    if (ModVidroldll::state().AktKapcsolat)
        ModVidroldll::state().AktKapcsolat->setOperatorId(k);
}

qint32 Vidroldll::kezeloid() const
{
    return ModVidroldll::state().AktKezeloid;
}

void Vidroldll::setNyelv(const QString& n)
{
    ModVidroldll::state().AktNyelv = n;
}

QString Vidroldll::nyelv() const
{
    return ModVidroldll::state().AktNyelv;
}

namespace {

QString formName(const LibForm* form)
{
    return form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className())
                                        : form->objectName();
}

// Runs a member call; a failure's description, or an empty optional.
template <typename F>
std::optional<QString> attempt(F&& f)
{
    try {
        f();
        return std::nullopt;
    } catch (...) {
        return ui::currentErrorDescription();
    }
}

} // namespace

bool Vidroldll::Show(const QString& FormNev, const QVariant& PubPropertyName, QVariant* PubPropertyValue,
                     const QVariant& ParamX)
{
    if (FormNev.trimmed().isEmpty())
        return false;

    QVariant localValue = QString();
    QVariant& value = PubPropertyValue ? *PubPropertyValue : localValue;
    const QString propertyName = PubPropertyName.toString();
    const bool methodRequest = propertyName.isEmpty();

    for (int pass = 0; pass < 2; ++pass) {
        bool matched = false;
        QList<QPointer<LibForm>> forms;
        for (LibForm* f : vidrol::loadedForms())
            forms.append(f);
        for (const QPointer<LibForm>& guard : forms) {
            LibForm* form = guard.data();
            if (!form || formName(form).compare(FormNev, Qt::CaseInsensitive) != 0)
                continue;
            matched = true;

            if (methodRequest) {
                const QString method = value.toString();
                const auto failure = attempt([&] { ui::invokeMember(form, method, {ParamX}); });
                if (failure) {
                    ModVidroldll::UzenetAblak(*failure, QStringLiteral("Hiba!"));
                    return false;
                }
                // A form closed by the call (every modal show) is not touched again.
                if (guard && vidrol::loadedForms().contains(guard.data()))
                    attempt([&] { ui::invokeMember(guard.data(), QStringLiteral("zorder"), {0}); });
                return true;
            }

            const bool read = value.typeId() == QMetaType::QString && value.toString() == QLatin1String("VbGet");
            QVariant got;
            const auto failure = attempt([&] {
                if (read)
                    got = ui::readProperty(form, propertyName);
                else
                    ui::writeProperty(form, propertyName, value);
            });
            if (!failure) {
                if (read)
                    value = got;
                return true;
            }
            ModVidroldll::UzenetAblak(*failure, QStringLiteral("Hiba!"));
        }
        if (matched)
            return false;   // every matching form refused the property

        if (pass == 0) {
            LibForm* loaded = nullptr;
            const auto failure = attempt([&] {
                loaded = vidrol::loadForm(FormNev);
                if (!loaded)
                    throw std::runtime_error(
                        QStringLiteral("A könyvtárban nincs \"%1\" nevű form.").arg(FormNev).toStdString());
            });
            if (failure) {
                ModVidroldll::UzenetAblak(*failure, QStringLiteral("Hiba!"));
                return false;
            }
        }
    }
    return false;
}
