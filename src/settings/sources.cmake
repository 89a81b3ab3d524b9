# Files of the settings module.
