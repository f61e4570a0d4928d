export const fixture = "main";
