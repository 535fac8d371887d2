package qev.security;

import java.util.Vector;

/**
 * Operating-system logins: a login name and password are checked by the set-uid login helper
 * installed as bin/dwixAuth under the directory named by the environment variable DWIX_EXE; the
 * local login names come from the password database.
 */
public class PasswordFile {
    /** Prepares the validator: debug log, version banner, child-exit handler. Always true. */
    public native boolean initJNI(Object config);

    /** Ends a login helper that is still running. */
    public native void closeJNI();

    /** True when the login helper confirmed the login name and password. */
    public native boolean osValidateUser(String login, String password);

    /** Adds every local login name whose user id is above 10 to the vector. */
    public native void getAvailOSLogins(Vector<String> logins);

    /** True when the password database knows the login name. */
    public native boolean haveOsUser(String login);
}
