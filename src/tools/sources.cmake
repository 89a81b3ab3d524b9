# Files of the tools module.
