# Files of the workspace module.
