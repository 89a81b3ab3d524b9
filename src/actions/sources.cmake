# Files of the actions module.
