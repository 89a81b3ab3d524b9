# Files of the app module.
