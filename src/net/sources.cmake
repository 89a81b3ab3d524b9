# Files of the net module.
