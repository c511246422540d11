#pragma once

// Base of every object that redoes its texts when the interface language
// changes. A listener registers with the localisation singleton when it is
// constructed and unregisters when it is destroyed.

namespace babylon
{
class Localisation;

class LocalisationListener
{
public:
    /** Registers with the singleton (creating it when needed). A listener
        made while the singleton itself is being built finds no instance and
        simply stays unregistered. */
    LocalisationListener();
    virtual ~LocalisationListener();

    /** The language has changed; the current translations are already in place. */
    virtual void languageChanged (Localisation& localisation) = 0;

    /** The instance this listener is registered with, or null. */
    Localisation* getRegisteredLocalisation() const noexcept { return registeredWith; }

private:
    friend class Localisation;
    Localisation* registeredWith = nullptr;

    LocalisationListener (const LocalisationListener&) = delete;
    LocalisationListener& operator= (const LocalisationListener&) = delete;
};
} // namespace babylon
