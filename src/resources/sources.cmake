# Files of the resources module.
